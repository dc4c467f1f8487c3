// Reading the data table from a project file, in this order: the live
// variables, the recipes of derived variables, the stored levels, the counted
// respondents, the answers (every respondent at once, by ranges read in
// parallel, straight into the columns), then the derived columns.
#include "donnees/tableau.h"

#include "donnees/tableau_contenu.h"
#include "projet/fichier_projet.h"
#include "projet/lecture_reponses.h"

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
  QHash<QString, RecettePtr> recettes;
  for (const Variable& v : variables) {
    const QString id = recettes::idRecette(v.id);
    try {
      const auto trouve = elements.constFind(id);
      if (trouve == elements.cend()) {
        // The list leaves out a content that is no JSON object; asking for it
        // says so (and an element of another genre is no recipe).
        f.element(id);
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
  contenu.ajouterLignes(std::move(comptes), places);
}

}  // namespace

Tableau Tableau::lire(FichierProjet& f) {
  QList<Variable> variables = f.variables();
  QList<ElementIgnore> ignores;
  QSet<QString> sansValeur;
  QHash<QString, RecettePtr> recettes = lireRecettes(f, variables, ignores, sansValeur);
  QHash<QString, QString> mesures = lireMesures(f, ignores);
  auto contenu = std::make_shared<ContenuTableau>(std::move(variables), std::move(mesures), std::move(recettes));
  contenu->ignores = std::move(ignores);

  // The answers come by ranges of respondent identifiers: the columns keep
  // that order, so that each range fills them from front to back and no
  // value is moved afterwards.
  const QStringList ids = lecture_reponses::repondantsComptes(f);
  const std::size_t n = std::size_t(ids.size());

  std::vector<ColonneLue> lues;
  QStringList idsLus;
  for (qsizetype c = 0; c < contenu->variables.size(); ++c) {
    const Variable& v = contenu->variables.at(c);
    if (contenu->recettes.contains(v.id) || sansValeur.contains(v.id)) continue;
    lues.push_back(colonneLue(c, v));
    idsLus.append(v.id);
  }
  std::vector<std::vector<ValeurDonnee>> lu(lues.size());
  tableau::enParallele(lu.size(), [&](std::size_t k) { lu[k].resize(n); });
  QList<Repondant> repondants;
  // A row is always written by one thread. The respondents' records are read
  // meanwhile, on the file's own connection.
  lecture_reponses::lire(
      f, ids, idsLus, parties(),
      [&](qsizetype repondant, qsizetype variable, std::span<const ValeurBrute> valeurs) {
        lu[std::size_t(variable)][std::size_t(repondant)] = normaliser(lues[std::size_t(variable)], valeurs);
      },
      [&] { repondants = f.repondants(); });

  for (std::size_t k = 0; k < lues.size(); ++k) contenu->valeurs[std::size_t(lues[k].colonne)] = std::move(lu[k]);
  placerLignes(*contenu, ids, repondants);
  contenu->deriver();
  return Tableau(std::move(contenu));
}

}  // namespace tessamuro
