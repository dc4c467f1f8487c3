// Reading the data table from a project file, in this order: the live
// variables, the recipes of derived variables, the stored levels, the counted
// respondents, the answers (every respondent at once, by ranges read in
// parallel, straight into the columns), then the derived columns.
#include "donnees/tableau.h"

#include "donnees/tableau_contenu.h"
#include "projet/fichier_projet.h"
#include "projet/lecture_reponses.h"


#include <algorithm>
#include <charconv>
#include <numeric>
#include <string>

namespace tessamuro {

namespace {

using lecture_reponses::ValeurBrute;
using tableau::Normalisation;

// Ranges of respondents read at once: four connections read a large answer
// table about three times as fast as one.
constexpr int kParties = 4;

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

// Gives the columns their rows. The records were read apart from the list of
// identifiers the columns follow; should they differ (another program wrote
// in between), each record takes its own values and a row without values.
void placerLignes(ContenuTableau& contenu, const QStringList& ids, QList<Repondant> comptes) {
  const bool memes = comptes.size() == ids.size() &&
                     std::equal(comptes.cbegin(), comptes.cend(), ids.cbegin(),
                                [](const Repondant& r, const QString& id) { return r.id == id; });
  if (!memes) {
    QHash<QString, qsizetype> position;
    for (qsizetype i = 0; i < ids.size(); ++i) position.insert(ids.at(i), i);
    for (auto& colonne : contenu.valeurs) {
      if (colonne.empty()) continue;
      std::vector<ValeurDonnee> rangee(std::size_t(comptes.size()));
      for (qsizetype r = 0; r < comptes.size(); ++r) {
        const qsizetype i = position.value(comptes.at(r).id, -1);
        if (i >= 0) rangee[std::size_t(r)] = std::move(colonne[std::size_t(i)]);
      }
      colonne = std::move(rangee);
    }
  }
  contenu.ajouterLignes(std::move(comptes));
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

  // The answers come by ranges of respondent identifiers: written in that
  // order, each range fills the columns from front to back.
  const QStringList ids = lecture_reponses::repondantsComptes(f);
  const std::size_t n = std::size_t(ids.size());
  std::vector<qsizetype> ordre(n);
  {
    std::vector<std::string> cles(n);
    for (std::size_t i = 0; i < n; ++i) cles[i] = ids.at(qsizetype(i)).toStdString();
    std::iota(ordre.begin(), ordre.end(), 0);
    std::sort(ordre.begin(), ordre.end(), [&](qsizetype a, qsizetype b) { return cles[std::size_t(a)] < cles[std::size_t(b)]; });
  }
  QStringList idsTries;
  idsTries.reserve(qsizetype(n));
  for (qsizetype i : ordre) idsTries.append(ids.at(i));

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
  QList<Repondant> comptes;
  // A row is always written by one thread. The respondents' records are read
  // meanwhile, on the file's own connection.
  lecture_reponses::lire(
      f, idsTries, idsLus, kParties,
      [&](qsizetype repondant, qsizetype variable, std::span<const ValeurBrute> valeurs) {
        lu[std::size_t(variable)][std::size_t(repondant)] = normaliser(lues[std::size_t(variable)], valeurs);
      },
      [&] {
        for (Repondant& r : f.repondants())
          if (!r.brouillon() && !(r.consentement && !*r.consentement)) comptes.append(std::move(r));
      });

  // Then into table order, in place, cycle by cycle: a column at a time stays
  // in the processor's caches, and rows are read in table order afterwards.
  tableau::enParallele(lues.size(), [&](std::size_t k) {
    std::vector<ValeurDonnee>& colonne = lu[k];
    std::vector<bool> place(n);
    for (std::size_t s = 0; s < n; ++s) {
      if (place[s]) continue;
      ValeurDonnee porte = std::move(colonne[s]);
      for (std::size_t t = std::size_t(ordre[s]); !place[t]; t = std::size_t(ordre[t])) {
        place[t] = true;
        std::swap(porte, colonne[t]);
      }
    }
    contenu->valeurs[std::size_t(lues[k].colonne)] = std::move(colonne);
  });
  placerLignes(*contenu, ids, std::move(comptes));
  contenu->deriver();
  return Tableau(std::move(contenu));
}

}  // namespace tessamuro
