/*
 * Turns the values a variable takes over a set of rows into what the engine reads: category
 * indexes with labels, or numbers, with none where an answer is missing. The free functions of
 * atelier work on a table and rows passed to them; _codes looks each value up in the list
 * _modalites has just built, so both must see the same rows. The Atelier methods pass in the
 * workshop's own table and rows, then pair, group or filter what comes back. Code and number lists
 * hold one entry per row, which lets two variables be matched by position.
 */
#include "moteur/atelier.h"
#include "projet/noms_variables.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace tessamuro {

namespace atelier {

QString nomVariable(const Variable& variable) { return NomsDeVariables::affiche(variable); }

bool _qualitative(const QString& mesure) {
  return mesure == QLatin1String("nominale") || mesure == QLatin1String("binaire") ||
         mesure == QLatin1String("ordinale");
}

// The role is read for moyennes alone: there the "mesure" role needs a numeric level and any other
// role a categorical one. A level matched by no test, an unknown one included, suits nothing.
bool convient(const Tableau& tableau, const Variable& variable, Analyse analyse, const QString& role) {
  const QString mesure = tableau.mesure(variable);
  const bool numerique = mesure == QLatin1String("numerique");
  const bool ordinale = mesure == QLatin1String("ordinale");
  switch (analyse) {
    case Analyse::tri: return _qualitative(mesure) || numerique || mesure == QLatin1String("choix_multiple");
    case Analyse::croise: return _qualitative(mesure);
    case Analyse::moyennes: return role == QLatin1String("mesure") ? numerique : _qualitative(mesure);
    case Analyse::correlations:
    case Analyse::fiabilite:
    case Analyse::groupes: return numerique || ordinale;
    case Analyse::apparies: return numerique || ordinale || mesure == QLatin1String("binaire");
    case Analyse::expliquer:
    case Analyse::resumer: return numerique || _qualitative(mesure);
  }
  return false;
}

bool convientIndicateur(const Tableau& tableau, const Variable& variable, Indicateur indicateur) {
  const QString mesure = tableau.mesure(variable);
  if (indicateur == Indicateur::prevalence) return _qualitative(mesure);
  return mesure == QLatin1String("numerique") || mesure == QLatin1String("ordinale");
}

// _modalites, _codes and the prevalence indicator all compare values by this key, so a change here
// has to suit the three together.
QString _cle(const ValeurDonnee& valeur) { return tableau::code(valeur); }

namespace {

// A value met among the rows that is no declared code.
struct ValeurAutre {
  ValeurDonnee valeur;
  QString cle;
  bool nombre;
};

// Numbers first, by value; then texts by code units. A total order, so the
// list does not depend on the order of the rows.
bool avant(const ValeurAutre& a, const ValeurAutre& b) {
  // Numbers compare by value and texts by characters: 2 comes before 10 as numbers, but "10"
  // before "2" as texts. The kind is settled first so that nombre() is read on numbers only.
  if (a.nombre != b.nombre) return a.nombre;
  if (a.nombre) return a.valeur.nombre() < b.valeur.nombre();
  return a.valeur.texteBrut() < b.valeur.texteBrut();
}

// Runs `f` on the value of each row, or on each item of a list value.
template <typename F>
void pourChaqueValeur(const Tableau& tableau, const Variable& variable, const Lignes& lignes, F&& f) {
  const qsizetype colonne = tableau.colonne(variable.id);
  for (const Ligne* ligne : lignes) {
    const ValeurDonnee& v = ligne->valeur(colonne);
    if (v.estListe()) {
      for (const QString& element : v.liste()) f(ValeurDonnee(element));
    } else if (!v.estAucune()) {
      f(v);
    }
  }
}

}  // namespace

QList<Categorie> _modalites(const Tableau& tableau, const Variable& variable, const Lignes& lignes) {
  QList<Categorie> categories;
  QSet<QString> declares;
  for (const Modalite& m : variable.modalites) {
    // Non-response codes are recorded too, though they make no category; otherwise one met in the
    // rows would come back below as an undeclared value.
    declares.insert(m.code);
    if (!m.nonReponse) categories.append({m.code, m.libelle});
  }
  // One value per code key; a number keeps its key from a text of the same key.
  std::vector<ValeurAutre> autres;
  QHash<QString, std::size_t> parCle;
  pourChaqueValeur(tableau, variable, lignes, [&](const ValeurDonnee& v) {
    QString cle = _cle(v);
    if (declares.contains(cle)) return;
    const auto trouve = parCle.constFind(cle);
    if (trouve == parCle.cend()) {
      // The size before the append is the place the new entry will take. The key is copied into
      // the hash first because the next statement moves it away.
      parCle.insert(cle, autres.size());
      autres.push_back({v, std::move(cle), v.estNombre()});
    } else if (v.estNombre() && !autres[*trouve].nombre) {
      // A text "3" met before the number 3 shares its key; the number takes the entry over, so it
      // sorts among the numbers whichever row came first.
      autres[*trouve] = {v, std::move(cle), true};
    }
  });
  // Sorting makes the positions held in parCle stale, so the hash must not be read after this.
  std::sort(autres.begin(), autres.end(), avant);
  for (const ValeurAutre& a : autres) categories.append({a.cle, tableau.texte(variable, a.valeur)});
  return categories;
}

Codes _codes(const Tableau& tableau, const Variable& variable, const Lignes& lignes) {
  const QList<Categorie> categories = _modalites(tableau, variable, lignes);
  QHash<QString, int> index;
  Codes c;
  c.libelles.reserve(categories.size());
  for (qsizetype i = 0; i < categories.size(); ++i) {
    // With a code declared twice, values count under its first place; the second keeps its label,
    // so that indexes and labels stay in step.
    if (!index.contains(categories[i].code)) index.insert(categories[i].code, int(i));
    c.libelles.append(categories[i].libelle);
  }
  const qsizetype colonne = tableau.colonne(variable.id);
  c.codes.reserve(std::size_t(lignes.size()));
  for (const Ligne* ligne : lignes) {
    const ValeurDonnee& v = ligne->valeur(colonne);
    std::optional<int> code;
    // A missing answer still takes an entry: with categories "a" and "b", the rows "b", no value,
    // "a" give 1, none, 0.
    if (!v.estListe() && !tableau.manquante(variable, v)) {
      const auto trouve = index.constFind(_cle(v));
      if (trouve != index.cend()) code = *trouve;
    }
    c.codes.push_back(code);
  }
  return c;
}

Nombres _nombres(const Tableau& tableau, const Variable& variable, const Lignes& lignes) {
  // The number of each declared code: the code itself when they all are
  // plain decimals (a 0-10 scale held as texts), else its 1-based position.
  QList<const Modalite*> ordinaires;
  for (const Modalite& m : variable.modalites)
    if (!m.nonReponse) ordinaires.append(&m);
  // Codes "0", "5", "10" give 0, 5 and 10, while "0", "5", "x" give 1, 2 and 3 by position: one
  // code that is no decimal switches them all.
  const bool decimaux =
      std::all_of(ordinaires.cbegin(), ordinaires.cend(), [](const Modalite* m) { return tableau::codeDecimal(m->code); });
  QHash<QString, double> nombreDuCode;
  for (qsizetype i = 0; i < ordinaires.size(); ++i)
    if (!nombreDuCode.contains(ordinaires[i]->code))
      nombreDuCode.insert(ordinaires[i]->code, decimaux ? ordinaires[i]->code.toDouble() : double(i + 1));

  const auto nombre = [&](const ValeurDonnee& v) -> std::optional<double> {
    // A non-response is missing, whether stored as a code text or a number.
    if (v.estListe() || tableau.manquante(variable, v)) return std::nullopt;
    if (v.estNombre()) return std::isfinite(v.nombre()) ? std::optional(v.nombre()) : std::nullopt;
    const auto trouve = nombreDuCode.constFind(v.texte());
    return trouve == nombreDuCode.cend() ? std::nullopt : std::optional(*trouve);
  };
  const qsizetype colonne = tableau.colonne(variable.id);
  Nombres nombres;
  nombres.reserve(std::size_t(lignes.size()));
  for (const Ligne* ligne : lignes) nombres.push_back(nombre(ligne->valeur(colonne)));
  return nombres;
}

}  // namespace atelier

namespace {

Lignes toutesLesLignes(const Tableau& tableau) {
  Lignes lignes;
  lignes.reserve(qsizetype(tableau.lignes().size()));
  for (const Ligne& l : tableau.lignes()) lignes.append(&l);
  return lignes;
}

}  // namespace

// The row pointers are stored as they come, so they have to point at rows that stay alive once the
// table has been moved in.
Atelier::Atelier(MoteurNatif moteur, Tableau tableau, Lignes lignes)
    : moteur_(moteur), tableau_(std::move(tableau)), lignes_(std::move(lignes)) {}

// The rows are taken from tableau_, not from the parameter, which has been moved from by then.
// This works because tableau_ is declared before lignes_ and so is initialised first.
Atelier::Atelier(MoteurNatif moteur, Tableau tableau)
    : moteur_(moteur), tableau_(std::move(tableau)), lignes_(toutesLesLignes(tableau_)) {}

QList<Categorie> Atelier::modalites(const Variable& variable) const {
  return atelier::_modalites(tableau_, variable, lignes_);
}

Codes Atelier::codes(const Variable& variable) const { return atelier::_codes(tableau_, variable, lignes_); }

Nombres Atelier::nombresAvecManquants(const Variable& variable) const {
  return atelier::_nombres(tableau_, variable, lignes_);
}

QString Atelier::mesure(const Variable& variable) const { return tableau_.mesure(variable); }

std::vector<double> Atelier::nombres(const Variable& variable) const {
  std::vector<double> presents;
  for (const auto& x : nombresAvecManquants(variable))
    if (x) presents.push_back(*x);
  return presents;
}

std::optional<double> Atelier::noteMaximale(const Variable& variable) const {
  const std::vector<double> n = nombres(variable);
  if (n.empty()) return std::nullopt;
  return *std::max_element(n.begin(), n.end());
}

std::pair<std::vector<double>, std::vector<double>> Atelier::paires(const Variable& x, const Variable& y) const {
  const Nombres nx = nombresAvecManquants(x);
  const Nombres ny = nombresAvecManquants(y);
  std::pair<std::vector<double>, std::vector<double>> p;
  // x = 1, none, 3 and y = 4, 5, none leave only the pair (1, 4). One index serves both lists
  // because each has one entry per row.
  for (std::size_t i = 0; i < nx.size(); ++i)
    if (nx[i] && ny[i]) {
      p.first.push_back(*nx[i]);
      p.second.push_back(*ny[i]);
    }
  return p;
}

std::vector<std::vector<double>> Atelier::parGroupe(const Variable& mesure, const Variable& groupe) const {
  const Nombres n = nombresAvecManquants(mesure);
  const Codes g = codes(groupe);
  // A category without any number keeps an empty list, so that a position here is still the
  // category index.
  std::vector<std::vector<double>> groupes(std::size_t(g.libelles.size()));
  for (std::size_t i = 0; i < n.size(); ++i)
    if (n[i] && g.codes[i]) groupes[std::size_t(*g.codes[i])].push_back(*n[i]);
  return groupes;
}

Json Atelier::resumer(std::span<const double> valeurs) const {
  Requete r("resume");
  r.reels("valeurs", valeurs).reel("niveau", 0.95);
  return appeler(r);
}

QString Atelier::methodeProposee(const QList<Variable>& variables) const {
  const bool ordinale = std::any_of(variables.cbegin(), variables.cend(),
                                    [&](const Variable& v) { return mesure(v) == QLatin1String("ordinale"); });
  return ordinale ? QStringLiteral("spearman") : QStringLiteral("pearson");
}

Json Atelier::appeler(Requete& requete) const { return moteur_.analyser(requete.finir()); }

}  // namespace tessamuro
