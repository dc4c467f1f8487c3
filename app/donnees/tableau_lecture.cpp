// Reading the data table from a project file, in this order: the live
// variables, the recipes of derived variables, the stored levels, the counted
// respondents, the answers (every respondent at once, by ranges read in
// parallel, straight into the columns), then the derived columns. A reread
// over the same respondents and answers reads the same definitions, takes
// the rows and the answer columns from the table before, reads only the
// columns it did not hold so, and computes again the derived columns whose
// recipe or sources changed.
#include "donnees/tableau.h"

#include "donnees/tableau_contenu.h"
#include "projet/fichier_projet.h"
#include "projet/lecture_reponses.h"
#include "projet/variables.h"

#include <QThread>

#include <algorithm>
#include <charconv>
#include <string>

namespace tessamuro {

namespace {

using lecture_reponses::ValeurBrute;
using tableau::Normalisation;

// Ranges of respondents read at once, one per processor up to eight: four
// connections already read a large answer table about three times as fast
// as one.
int parties() { return std::clamp(QThread::idealThreadCount(), 1, 8); }

// A column read from stored answers, with its category codes made once so
// that every cell holding a code shares one text.
struct ColonneLue {
  qsizetype colonne;
  Normalisation genre;
  std::vector<std::pair<std::string, QString>> codes;  // sorted by UTF-8 bytes

  QString texte(std::string_view utf8) const {
    const auto trouve = std::lower_bound(codes.cbegin(), codes.cend(), utf8,
                                         [](const auto& code, std::string_view u) { return code.first < u; });
    if (trouve != codes.cend() && trouve->first == utf8) return trouve->second;
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
  }

  QString chiffres(qint64 n) const {
    char tampon[24];
    const auto [fin, ec] = std::to_chars(tampon, tampon + sizeof tampon, n);
    return texte(std::string_view(tampon, std::size_t(fin - tampon)));
  }
};

sqlite::Valeur versSql(const ValeurBrute& v) {
  switch (v.genre) {
    case ValeurBrute::Genre::entier: return v.entier;
    case ValeurBrute::Genre::reel: return v.reel;
    case ValeurBrute::Genre::texte: return QString::fromUtf8(v.utf8.data(), qsizetype(v.utf8.size()));
    case ValeurBrute::Genre::nul: break;
  }
  return {};
}

// The normalisation rules of tableau::normaliser, with the common cases
// (codes, numbers) taken without the general path.
ValeurDonnee normaliser(const ColonneLue& c, std::span<const ValeurBrute> valeurs) {
  if (c.genre == Normalisation::liste) {
    QStringList liste;
    liste.reserve(qsizetype(valeurs.size()));
    for (const ValeurBrute& v : valeurs) {
      if (v.genre == ValeurBrute::Genre::texte) liste.append(c.texte(v.utf8));
      else if (v.genre == ValeurBrute::Genre::entier) liste.append(c.chiffres(v.entier));
      else if (auto element = tableau::elementDeListe(versSql(v))) liste.append(*element);
    }
    return liste;
  }
  const ValeurBrute& v = valeurs.front();
  if (c.genre == Normalisation::nombre && v.genre == ValeurBrute::Genre::entier) return v.entier;
  if (c.genre == Normalisation::nombre && v.genre == ValeurBrute::Genre::reel) return v.reel;
  if (c.genre != Normalisation::nombre && v.genre == ValeurBrute::Genre::texte) return c.texte(v.utf8);
  if (c.genre == Normalisation::code && v.genre == ValeurBrute::Genre::entier) return c.chiffres(v.entier);
  return tableau::depuisPremiere(c.genre, versSql(v));
}

ColonneLue colonneLue(qsizetype colonne, const Variable& v) {
  ColonneLue c{colonne, tableau::normalisationDe(v.type), {}};
  for (const Modalite& m : v.modalites) c.codes.emplace_back(m.code.toStdString(), m.code);
  std::sort(c.codes.begin(), c.codes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return c;
}

// The recipes of the variables; a damaged one is listed in `ignores` and its
// variable in `sansValeur`.
QHash<QString, RecettePtr> lireRecettes(FichierProjet& f, const QList<Variable>& variables,
                                        QList<ElementIgnore>& ignores, QSet<QString>& sansValeur) {
  QHash<QString, Json> elements;
  for (auto& [id, contenu] : f.elements(QStringLiteral("recette")))
    if (!elements.contains(id)) elements.insert(id, std::move(contenu));
  // The identifiers of the elements that may be recipes, of any genre and
  // content, in one look-up rather than one per variable.
  const QString prefixe = recettes::idRecette(QString());
  QString apres = prefixe;  // the first text after every one that starts so
  apres.back() = QChar(apres.back().unicode() + 1);
  QSet<QString> presents;
  {
    auto r = f.base().preparer(QStringLiteral("SELECT id FROM element WHERE id >= ? AND id < ?"));
    r.lierTout({prefixe, apres});
    while (r.suivante()) presents.insert(r.texte(0));
  }
  QHash<QString, RecettePtr> recettes;
  for (const Variable& v : variables) {
    const QString id = recettes::idRecette(v.id);
    try {
      const auto trouve = elements.constFind(id);
      if (trouve == elements.cend()) {
        // The list leaves out a content that is no JSON object; asking for it
        // says so (and an element of another genre is no recipe).
        if (presents.contains(id)) f.element(id);
        continue;
      }
      if (RecettePtr r = RecetteVariable::lire(*trouve)) recettes.insert(v.id, std::move(r));
    } catch (const ErreurProjet& e) {
      ignores.append({id, e.message()});
      sansValeur.insert(v.id);
    }
  }
  return recettes;
}

QHash<QString, QString> lireMesures(FichierProjet& f, QList<ElementIgnore>& ignores) {
  const QString id = QStringLiteral("mesures");
  QHash<QString, QString> mesures;
  try {
    if (const auto m = f.element(id)) {
      for (const auto& [variable, mesure] : m->items())
        if (mesure.is_string())
          mesures.insert(json_souple::depuisUtf8(variable), json_souple::depuisUtf8(mesure.get_ref<const std::string&>()));
    }
  } catch (const ErreurProjet& e) {
    ignores.append({id, e.message()});
  }
  return mesures;
}

// Gives the rows, in table order, the records of the respondents that count
// and each its place in the columns, which follow `ids`. The records were
// read apart from that list: it alone says who counts.
void placerLignes(ContenuTableau& contenu, const QStringList& ids, const QList<Repondant>& repondants) {
  QHash<QString, qsizetype> place;
  place.reserve(ids.size());
  for (qsizetype s = 0; s < ids.size(); ++s) place.insert(ids.at(s), s);
  QList<Repondant> comptes;
  std::vector<qsizetype> places;
  for (const Repondant& r : repondants) {
    const qsizetype p = place.value(r.id, -1);
    if (p < 0) continue;
    comptes.append(r);
    places.push_back(p);
  }
  contenu.ajouterLignes(std::make_shared<const std::vector<Repondant>>(std::make_move_iterator(comptes.begin()),
                                                                     std::make_move_iterator(comptes.end())),
                        places, false);
}

// Gives each category code the very characters of the same code of the
// variable in `avant`: the answer columns taken from `avant` hold those
// texts, and the counts tell a code by the address of its characters.
void partagerCodes(QList<Variable>& variables, const ContenuTableau& avant) {
  for (Variable& v : variables) {
    const qsizetype k = avant.colonnes.value(v.id, -1);
    if (k < 0) continue;
    const QList<Modalite>& anciennes = avant.variables.at(k).modalites;
    if (v.modalites.isSharedWith(anciennes)) continue;
    const auto& places = avant.codes[std::size_t(k)];
    for (Modalite& m : v.modalites) {
      const qsizetype p = places.value(m.code, -1);
      if (p >= 0) m.code = anciennes.at(p).code;
    }
  }
}

std::optional<historique::Numeros> numeros(FichierProjet& f) {
  try {
    return historique::numeros(f.base());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The live variables, those of `avant` taken where they did not change.
QList<Variable> lireVariables(FichierProjet& f, const ContenuTableau* avant) {
  if (!avant) return f.variables();
  // The variables the history names since `avant` was read are read alone,
  // the others taken (a survey's 6,000 variables and their categories take
  // tens of milliseconds to read).
  std::optional<QSet<QString>> touchees;
  if (avant->numeros) {
    try {
      touchees = historique::variablesTouchees(f.base(), *avant->numeros);
    } catch (const std::exception&) {
      touchees.reset();
    }
  }
  if (touchees) return Variables(f).variables(avant->variables, *touchees);
  // Else read whole, the texts and categories that read the same taken.
  return Variables(f).variables(avant->variables);
}

// A content without rows: the live variables, the recipes of derived
// variables and the stored levels; the variables left without values (a
// damaged recipe) in `sansValeur`. The variables that did not change and the
// category codes are those of `avant`, when given.
std::shared_ptr<ContenuTableau> lireDefinitions(FichierProjet& f, QSet<QString>& sansValeur,
                                                const ContenuTableau* avant = nullptr) {
  // Taken first: a change made during the read shows at the next one.
  std::optional<historique::Numeros> n = numeros(f);
  QList<Variable> variables = lireVariables(f, avant);
  if (avant) partagerCodes(variables, *avant);
  QList<ElementIgnore> ignores;
  QHash<QString, RecettePtr> recettes = lireRecettes(f, variables, ignores, sansValeur);
  QHash<QString, QString> mesures = lireMesures(f, ignores);
  auto contenu =
      std::make_shared<ContenuTableau>(std::move(variables), std::move(mesures), std::move(recettes), avant);
  contenu->ignores = std::move(ignores);
  contenu->numeros = n;
  return contenu;
}

// Whether a column holds stored answers: neither derived nor left without values.
bool colonneDesReponses(const ContenuTableau& contenu, const QSet<QString>& sansValeur, qsizetype c) {
  const QString& id = contenu.variables.at(c).id;
  return !contenu.recettes.contains(id) && !sansValeur.contains(id);
}

// Reads the stored answers of the respondents `ids` into the columns `lues`;
// the answers of ids[i] stand at place `places[i]` (none: at place i) of
// columns of `taille` places. A row is always written by one thread;
// `pendant` runs meanwhile on the file's own connection.
void lireReponses(FichierProjet& f, ContenuTableau& contenu, const QStringList& ids,
                  const std::vector<qsizetype>& places, std::size_t taille, const std::vector<ColonneLue>& lues,
                  const std::function<void()>& pendant = {}) {
  QStringList idsLus;
  for (const ColonneLue& c : lues) idsLus.append(contenu.variables.at(c.colonne).id);
  std::vector<std::vector<ValeurDonnee>> lu(lues.size());
  tableau::enParallele(lu.size(), [&](std::size_t k) { lu[k].resize(taille); });
  lecture_reponses::lire(
      f, ids, idsLus, parties(),
      [&](qsizetype repondant, qsizetype variable, std::span<const ValeurBrute> valeurs) {
        const std::size_t place = places.empty() ? std::size_t(repondant) : std::size_t(places[std::size_t(repondant)]);
        lu[std::size_t(variable)][place] = normaliser(lues[std::size_t(variable)], valeurs);
      },
      pendant);
  for (std::size_t k = 0; k < lues.size(); ++k) {
    const std::size_t c = std::size_t(lues[k].colonne);
    contenu.valeurs[c] = ColonneValeurs(std::move(lu[k]));
    contenu.lues[c] = lues[k].genre;
  }
}

}  // namespace

Tableau Tableau::lire(FichierProjet& f) {
  QSet<QString> sansValeur;
  std::shared_ptr<ContenuTableau> contenu = lireDefinitions(f, sansValeur);

  // The answers come by ranges of respondent identifiers: the columns keep
  // that order, so that each range fills them from front to back and no
  // value is moved afterwards.
  const QStringList ids = lecture_reponses::repondantsComptes(f);
  std::vector<ColonneLue> lues;
  for (qsizetype c = 0; c < contenu->variables.size(); ++c)
    if (colonneDesReponses(*contenu, sansValeur, c)) lues.push_back(colonneLue(c, contenu->variables.at(c)));
  QList<Repondant> repondants;
  // The respondents' records are read meanwhile, on the file's own connection.
  lireReponses(f, *contenu, ids, {}, std::size_t(ids.size()), lues, [&] { repondants = f.repondants(); });

  placerLignes(*contenu, ids, repondants);
  contenu->deriver();
  return Tableau(std::move(contenu));
}

Tableau Tableau::relire(FichierProjet& f, const Tableau& avant) {
  const ContenuTableau& ancien = *avant.contenu_;
  QSet<QString> sansValeur;
  std::shared_ptr<ContenuTableau> contenu = lireDefinitions(f, sansValeur, &ancien);

  // A column read the same way from the same answers holds the same values.
  std::vector<ColonneLue> aLire;
  for (qsizetype c = 0; c < contenu->variables.size(); ++c) {
    if (!colonneDesReponses(*contenu, sansValeur, c)) continue;
    const Variable& v = contenu->variables.at(c);
    const qsizetype k = ancien.colonnes.value(v.id, -1);
    const tableau::Normalisation genre = tableau::normalisationDe(v.type);
    if (k >= 0 && ancien.lues[std::size_t(k)] == genre) {
      contenu->valeurs[std::size_t(c)] = ancien.valeurs[std::size_t(k)];
      contenu->lues[std::size_t(c)] = genre;
    } else {
      aLire.push_back(colonneLue(c, v));
    }
  }

  // The same respondents in the same places.
  std::vector<qsizetype> places;
  places.reserve(ancien.lignes.size());
  std::size_t taille = ancien.places();
  for (const Ligne& l : ancien.lignes) {
    places.push_back(l.place_);
    taille = std::max(taille, std::size_t(l.place_) + 1);
  }
  if (!aLire.empty()) {
    QStringList ids;
    ids.reserve(qsizetype(ancien.lignes.size()));
    for (const Ligne& l : ancien.lignes) ids.append(l.repondant().id);
    lireReponses(f, *contenu, ids, places, taille, aLire);
  }
  contenu->ajouterLignes(ancien.repondants ? ancien.repondants : std::make_shared<const std::vector<Repondant>>(),
                         places, false);
  contenu->deriver(&ancien);
  return Tableau(std::move(contenu));
}

}  // namespace tessamuro
