// From SPSS cases to the import's table: value labels become categories when
// they cover the answers, declared missing values found in the data or
// labelled become non-response categories (on a labelled variable, or on a
// number, a text or a date whose valid values are not all labelled) and
// every cell keeps them (a moment keeps none), SPSS dates ISO dates and
// date-times, and numbers their shortest round-trip text.
#include "donnees/conversion_spss.h"

#include "donnees/dates_import.h"
#include "donnees/lecture_spss.h"
#include "donnees/plan_export.h"
#include "donnees/textes_partages.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <bit>
#include <limits>

namespace tessamuro::importation {

namespace {

// SPSS dates count seconds from the start of the Gregorian calendar.
const QDate origineSpss(1582, 10, 14);

enum class Temps { aucun, jour, moment, heure };

// DATE, ADATE, JDATE, MOYR, QYR, WKYR, EDATE, SDATE are days; DATETIME and
// YMDHMS moments; TIME a time of day (or a duration).
Temps tempsDe(const VariableSpss& v) {
  if (v.largeur >= 1) return Temps::aucun;
  switch (v.format) {
    case 20: case 23: case 24: case 28: case 29: case 30: case 38: case 39: return Temps::jour;
    case 22: case 41: return Temps::moment;
    case 21: return Temps::heure;
    default: return Temps::aucun;
  }
}

// -0 and 0 are one value.
quint64 cle(double x) { return std::bit_cast<quint64>(x == 0 ? 0.0 : x); }

// Labels found by value in constant time.
class IndexLibelles {
 public:
  explicit IndexLibelles(const VariableSpss& v) {
    for (const auto& l : v.libelles) {
      if (const double* x = std::get_if<double>(&l.valeur))
        nombres_.insert(cle(*x), &l.libelle);
      else
        textes_.insert(std::get<QString>(l.valeur), &l.libelle);
    }
  }
  bool trouve(const CelluleSpss& c) const {
    if (const double* x = std::get_if<double>(&c)) return nombres_.contains(cle(*x));
    if (const QString* t = std::get_if<QString>(&c)) return textes_.contains(*t);
    return false;
  }
  bool vide() const { return nombres_.isEmpty() && textes_.isEmpty(); }

 private:
  QHash<quint64, const QString*> nombres_;
  QHash<QString, const QString*> textes_;
};

// Numbers in the shortest text that reads back as the same double, as the
// Stata and SAS readers write them: a code and the cells it labels stay equal.
QString texteNombre(double x) { return exportation::ecrireNombre(x); }

}  // namespace

struct ConversionSpss::Colonne {
  const VariableSpss* variable;
  Temps temps;
  bool manquantes;  // declares missing values
  IndexLibelles index;
  TextesParNombre textes;  // of the dates and times, one per distinct number
  ColonneValeurs valeurs;
  bool valide = false;    // a cell holds a value that is not missing
  bool couverte = true;   // every such value has a label
  // The missing values met in the cells, each once, in the order met.
  QList<ValeurSpss> presentes;
  QSet<quint64> nombresPresents;
  QSet<QString> textesPresents;

  bool libellee() const { return temps == Temps::aucun && valide && couverte && !index.vide(); }

  void noterManquante(const CelluleSpss& c) {
    if (const double* x = std::get_if<double>(&c)) {
      if (!nombresPresents.contains(cle(*x))) nombresPresents.insert(cle(*x)), presentes.append(*x);
    } else if (const QString* t = std::get_if<QString>(&c); t && !textesPresents.contains(*t)) {
      textesPresents.insert(*t);
      presentes.append(*t);
    }
  }

  // The categories of the column, or none: every label of a labelled
  // variable (its missing values marked), else only the missing values
  // labelled; then the missing values met without a label, in increasing
  // order. A code is written as the cells are (a date as its date).
  std::optional<QList<Modalite>> modalites() {
    if (temps == Temps::moment || temps == Temps::heure) return std::nullopt;
    const bool toutes = libellee();
    QList<Modalite> r;
    for (const auto& l : variable->libelles) {
      const CelluleSpss c = std::visit([](const auto& x) { return CelluleSpss(x); }, l.valeur);
      const bool manquante = variable->manquante(c);
      if (toutes || manquante) r.append(modaliteDe(l.valeur, l.libelle, manquante));
    }
    QList<ValeurSpss> sansLibelle;
    for (const ValeurSpss& v : presentes)
      if (!variable->libelleDe(v)) sansLibelle.append(v);
    std::sort(sansLibelle.begin(), sansLibelle.end(), [](const ValeurSpss& a, const ValeurSpss& b) {
      if (a.index() != b.index()) return a.index() < b.index();
      if (const double* x = std::get_if<double>(&a)) return *x < std::get<double>(b);
      return std::get<QString>(a) < std::get<QString>(b);
    });
    for (const ValeurSpss& v : sansLibelle) r.append(modaliteDe(v, {}, true));
    if (r.isEmpty()) return std::nullopt;
    return r;
  }

  Modalite modaliteDe(const ValeurSpss& valeur, const QString& libelle, bool nonReponse) {
    const CelluleSpss c = std::visit([](const auto& x) { return CelluleSpss(x); }, valeur);
    const QString code = texte(c);
    return {code, libelle.trimmed().isEmpty() ? code : libelle, nonReponse};
  }

  // The cell as the table holds it: a number, its date or time, or a text.
  qint64 ajouter(qsizetype ligne, const CelluleSpss& c) {
    if (const QString* t = std::get_if<QString>(&c)) return valeurs.ajouterCellule(ligne, *t);
    const double x = std::get<double>(c);
    if (temps == Temps::aucun) return valeurs.ajouterNombre(ligne, x);
    return valeurs.ajouterCellule(ligne, texte(c));
  }

  // The text of a cell as the table writes it (a number of a date as its date).
  QString texte(const CelluleSpss& c) {
    if (const QString* t = std::get_if<QString>(&c)) return *t;
    const double x = std::get<double>(c);
    if (temps == Temps::aucun) return texteNombre(x);
    return textes.texte(std::bit_cast<std::uint64_t>(x), [&] {
      std::optional<QString> t;
      switch (temps) {
        case Temps::jour:
          if ((t = dateHeureApres(origineSpss, x))) t->truncate(10);
          break;
        case Temps::moment: t = dateHeureApres(origineSpss, x); break;
        case Temps::heure: t = heureDe(x); break;
        case Temps::aucun: break;
      }
      return t ? *t : texteNombre(x);
    });
  }
};

ConversionSpss::ConversionSpss(QList<VariableSpss> variables, BudgetLecture& budget)
    : variables_(std::move(variables)), budget_(budget) {
  colonnes_.reserve(static_cast<std::size_t>(variables_.size()));
  for (const VariableSpss& v : variables_)
    colonnes_.push_back({&v, tempsDe(v), !v.manquantes.isEmpty() || v.plage.has_value(), IndexLibelles(v),
                         TextesParNombre(static_cast<std::size_t>(variables_.size())), {}});
}

ConversionSpss::~ConversionSpss() = default;

void ConversionSpss::ajouter(std::vector<CelluleSpss>& ligne) {
  qint64 pris = 0;
  for (std::size_t i = 0; i < colonnes_.size(); ++i) {
    Colonne& c = colonnes_[i];
    const CelluleSpss& cellule = ligne[i];
    if (std::holds_alternative<std::monostate>(cellule)) continue;
    if (c.manquantes && c.variable->manquante(cellule)) {
      // A moment's text may yet gain milliseconds (memeNotation): it keeps no code.
      if (c.temps == Temps::moment || c.temps == Temps::heure) continue;
      // A cell keeps its missing code whether labelled or not: the column
      // gets a non-response category for each (settled in finir()).
      c.noterManquante(cellule);
      pris += c.ajouter(lignes_, cellule);
    } else {
      c.valide = true;
      if (c.couverte && !c.index.vide() && !c.index.trouve(cellule)) c.couverte = false;
      pris += c.ajouter(lignes_, cellule);
    }
  }
  budget_.construire(pris);
  ++lignes_;
}

FichierLu ConversionSpss::finir() {
  FichierLu lu;
  lu.casComplets = true;
  lu.nombreLignes = lignes_;
  lu.octetsLus = budget_.lus();
  lu.libelles.emplace();
  lu.modalites.emplace();
  lu.types.emplace();
  for (std::size_t i = 0; i < colonnes_.size(); ++i) {
    Colonne& c = colonnes_[i];
    const VariableSpss& v = variables_[static_cast<qsizetype>(i)];
    lu.entetes.append(v.nom);
    lu.libelles->append(v.libelle);
    const std::optional<QList<Modalite>> modalites = c.modalites();
    lu.modalites->append(modalites);
    // A number, a text or a date with non-response categories only stays
    // one: its valid values are not categories.
    QString type;
    if (c.temps == Temps::moment || c.temps == Temps::heure) type = QStringLiteral("texte");
    else if (modalites && !c.libellee() && c.temps == Temps::jour) type = QStringLiteral("date");
    else if (modalites && !c.libellee()) type = v.largeur > 0 ? QStringLiteral("texte") : QStringLiteral("nombre");
    lu.types->append(type);
    c.valeurs.finir();
    if (c.temps == Temps::moment || c.temps == Temps::heure) c.valeurs = memeNotation(c.valeurs);
    lu.colonnes.append(std::move(c.valeurs));
  }
  return lu;
}

FichierLu versFichierLu(FichierSpss spss) {
  // A record made in memory: no file bytes to bound it by.
  BudgetLecture budget(std::numeric_limits<qint64>::max() / (2 * multipleLu));
  ConversionSpss conversion(spss.variables, budget);
  std::vector<CelluleSpss> ligne;
  for (auto& cas : spss.lignes) {
    ligne.assign(std::make_move_iterator(cas.begin()), std::make_move_iterator(cas.end()));
    ligne.resize(static_cast<std::size_t>(spss.variables.size()));
    cas = {};  // the record's row is no longer needed: free it as we go
    conversion.ajouter(ligne);
  }
  FichierLu lu = conversion.finir();
  lu.titre = std::move(spss.titre);
  return lu;
}

}  // namespace tessamuro::importation
