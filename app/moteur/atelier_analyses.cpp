// The analyses of the workshop: one request per operation, its fields in a
// fixed order ("analyse" first, then as the engine lists them), every row list
// of one request over the same rows, "niveau" always 0.95.
#include "moteur/atelier.h"

#include <algorithm>

namespace tessamuro {

namespace {

// Atelier::resumer writes the same 0.95 by itself; changing one alone would give summaries at two
// different levels.
constexpr double niveau = 0.95;

QStringList nomsDe(const QList<Variable>& variables) {
  QStringList noms;
  for (const Variable& v : variables) noms.append(atelier::nomVariable(v));
  return noms;
}

ErreurMoteur refus(const char* code, const char* message) {
  return ErreurMoteur(QString::fromUtf8(code), QString::fromUtf8(message));
}

// The codes of a variable as reals: the category index itself, none when missing.
Nombres indexEnReels(const ListeCodes& codes) {
  // Serves the requests that take numbers for a two-category variable: the first category becomes
  // 0, the second 1.
  Nombres reels;
  reels.reserve(codes.size());
  for (const auto& c : codes) reels.push_back(c ? std::optional<double>(*c) : std::nullopt);
  return reels;
}

}  // namespace

// The level picks the request: numbers are summarised, multiple choices go their own way because
// codes() gives none for a list, and the rest is counted by category.
Resultat Atelier::decrire(const Variable& variable) const {
  const QString m = mesure(variable);
  if (m == QLatin1String("numerique")) {
    Requete r("resume");
    r.nombres("valeurs", nombresAvecManquants(variable)).reel("niveau", niveau);
    return {GenreResultat::resume, appeler(r), {}, {}};
  }
  if (m == QLatin1String("choix_multiple")) return decrireChoixMultiple(variable);
  const Codes c = codes(variable);
  Requete r("tri_a_plat");
  r.codes("codes", c.codes).entier("modalites", c.libelles.size()).reel("niveau", niveau);
  return {GenreResultat::tri, appeler(r), c.libelles, {}};
}

Resultat Atelier::decrireChoixMultiple(const Variable& variable) const {
  const QList<Categorie> categories = modalites(variable);
  QHash<QString, int> index;
  QStringList libelles;
  for (qsizetype i = 0; i < categories.size(); ++i) {
    if (!index.contains(categories[i].code)) index.insert(categories[i].code, int(i));
    libelles.append(categories[i].libelle);
  }
  // Per row, the indexes of its answers, non-responses left out; a value that
  // is no list gives an empty list.
  const qsizetype colonne = tableau_.colonne(variable.id);
  std::vector<std::vector<int>> reponses;
  reponses.reserve(std::size_t(lignes_.size()));
  for (const Ligne* ligne : lignes_) {
    // The list is added before any test, so that a row with no answer still has its place. With
    // categories A, B, C, an answer holding C then A gives 2, 0.
    std::vector<int>& liste = reponses.emplace_back();
    const ValeurDonnee& v = ligne->valeur(colonne);
    if (!v.estListe()) continue;
    for (const QString& element : v.liste()) {
      const Modalite* declaree = tableau_.modalite(variable, element);
      if (declaree && declaree->nonReponse) continue;
      const auto trouve = index.constFind(element);
      if (trouve != index.cend()) liste.push_back(*trouve);
    }
  }
  Requete r("choix_multiple");
  r.listesIndex("reponses", reponses).entier("modalites", libelles.size());
  return {GenreResultat::choixMultiple, appeler(r), libelles, {}};
}

// croiser, correspondances and croisePondere share this, so the three send rows, columns and
// counts in the same order; weights, when there are any, go between the codes and the counts.
std::string atelier::requeteCroisee(std::string_view analyse, const Codes& lignes, const Codes& colonnes,
                                    std::optional<std::span<const double>> poids) {
  Requete r(analyse);
  r.codes("lignes", lignes.codes).codes("colonnes", colonnes.codes);
  if (poids) r.reels("poids", *poids);
  r.entier("modalites_lignes", lignes.libelles.size()).entier("modalites_colonnes", colonnes.libelles.size());
  return r.finir();
}

// Both variables are coded over the same rows, so entry i of each list is the same row; a row
// missing one of the two is still sent.
Resultat Atelier::croiser(const Variable& ligne, const Variable& colonne) const {
  const Codes l = codes(ligne);
  const Codes c = codes(colonne);
  return {GenreResultat::croise, moteur_.analyser(atelier::requeteCroisee("tableau_croise", l, c)), l.libelles,
          c.libelles};
}

// The parameter mesure hides the method of that name here, so the level cannot be asked for
// without this->. Rows lacking a number or a group are sent as none, not dropped, which keeps both
// lists aligned.
Resultat Atelier::comparer(const Variable& mesure, const Variable& groupe) const {
  const Codes g = codes(groupe);
  Requete r("moyennes");
  r.nombres("valeurs", nombresAvecManquants(mesure))
      .codes("groupes", g.codes)
      .entier("modalites", g.libelles.size())
      .reel("niveau", niveau);
  return {GenreResultat::moyennes, appeler(r), g.libelles, {}};
}

namespace {

std::vector<Nombres> listesDe(const QList<Variable>& variables,
                              const std::function<Nombres(const Variable&)>& nombres) {
  std::vector<Nombres> listes;
  listes.reserve(std::size_t(variables.size()));
  for (const Variable& v : variables) listes.push_back(nombres(v));
  return listes;
}

}  // namespace

Resultat Atelier::correler(const QList<Variable>& variables, const std::optional<QString>& methode) const {
  const auto nombres = [this](const Variable& v) { return nombresAvecManquants(v); };
  Requete r("correlations");
  // value_or works out the proposal even when a method is given; the given one wins. Without one,
  // a single ordinal variable in the list is enough for "spearman".
  r.listesNombres("variables", listesDe(variables, nombres))
      .texte("methode", methode.value_or(methodeProposee(variables)))
      .reel("niveau", niveau);
  return {GenreResultat::correlations, appeler(r), nomsDe(variables), {}};
}

Resultat Atelier::fiabilite(const QList<Variable>& items) const {
  Requete r("fiabilite");
  r.listesNombres("items", listesDe(items, [this](const Variable& v) { return nombresAvecManquants(v); }));
  return {GenreResultat::fiabilite, appeler(r), nomsDe(items), {}};
}

Resultat Atelier::regression(const Variable& reponse, const QList<Variable>& explicatives) const {
  // The explanatory columns: a number or an ordinal variable as its numbers;
  // any other as one 0/1 column per category after the first (the reference).
  std::vector<Nombres> colonnes;
  QStringList noms;
  for (const Variable& v : explicatives) {
    const QString m = mesure(v);
    if (m == QLatin1String("numerique") || m == QLatin1String("ordinale")) {
      colonnes.push_back(nombresAvecManquants(v));
      noms.append(atelier::nomVariable(v));
      continue;
    }
    const Codes c = codes(v);
    // Categories A, B, C give two columns, B and C: a row in B reads 1, 0, a row in A reads 0, 0
    // and a missing answer is none in both. A third column would make each answered row add up to
    // 1, repeating a constant term. A variable with a single category adds no column.
    for (int j = 1; j < c.libelles.size(); ++j) {
      Nombres colonne;
      colonne.reserve(c.codes.size());
      for (const auto& code : c.codes) colonne.push_back(code ? std::optional(*code == j ? 1.0 : 0.0) : std::nullopt);
      colonnes.push_back(std::move(colonne));
      noms.append(atelier::nomVariable(v) + QStringLiteral(" : ") + c.libelles[j]);
    }
  }
  // An ordinal response does not count as a number here, although an ordinal explanatory variable
  // does; it goes on to the two-category test.
  if (mesure(reponse) == QLatin1String("numerique")) {
    Requete r("regression_lineaire");
    r.nombres("reponse", nombresAvecManquants(reponse)).listesNombres("explicatives", colonnes).textes("noms", noms);
    return {GenreResultat::regressionLineaire, appeler(r), noms, {}};
  }
  const Codes y = codes(reponse);
  // The count includes declared categories that no row holds: a third one declared but never
  // chosen is enough for the refusal.
  if (y.libelles.size() != 2)
    throw refus("reponse_deux_modalites", "la réponse doit être un nombre ou avoir deux modalités");
  Requete r("regression_logistique");
  r.nombres("reponse", indexEnReels(y.codes)).listesNombres("explicatives", colonnes).textes("noms", noms);
  // The second category is the one coded 1 in the response, and its label travels with the result.
  // With "Non" then "Oui", that is "Oui".
  return {GenreResultat::regressionLogistique, appeler(r), noms, {y.libelles[1]}};
}

Resultat Atelier::composantes(const QList<Variable>& variables) const {
  Requete r("acp");
  r.listesNombres("variables", listesDe(variables, [this](const Variable& v) { return nombresAvecManquants(v); }));
  return {GenreResultat::acp, appeler(r), nomsDe(variables), {}};
}

Resultat Atelier::correspondances(const Variable& ligne, const Variable& colonne) const {
  const Codes l = codes(ligne);
  const Codes c = codes(colonne);
  return {GenreResultat::afc, moteur_.analyser(atelier::requeteCroisee("afc", l, c)), l.libelles, c.libelles};
}

Resultat Atelier::correspondancesMultiples(const QList<Variable>& variables) const {
  std::vector<ListeCodes> questions;
  std::vector<QStringList> libelles;
  for (const Variable& v : variables) {
    Codes c = codes(v);
    questions.push_back(std::move(c.codes));
    libelles.push_back(std::move(c.libelles));
  }
  Requete r("acm");
  r.listesCodes("questions", questions);
  Json contenu = appeler(r);
  // One label per category point of the reply: its variable and its category.
  QStringList points;
  for (const Json& point : json_souple::tableau(contenu, "modalites")) {
    const qint64 q = json_souple::entier(point, "question", -1);
    const qint64 m = json_souple::entier(point, "modalite", -1);
    // The question is checked before it is used to pick a label list. The default of -1 fails the
    // test, and the point then gets an empty label so that later labels keep their place. Question
    // 1, category 2 is the third category of the second variable.
    const bool connu = q >= 0 && q < variables.size() && m >= 0 && m < libelles[std::size_t(q)].size();
    points.append(connu ? atelier::nomVariable(variables[q]) + QStringLiteral(" : ") + libelles[std::size_t(q)][m]
                        : QString());
  }
  return {GenreResultat::acm, std::move(contenu), points, {}};
}

Resultat Atelier::classifier(const QList<Variable>& variables, int groupes, const QString& methode) const {
  Requete r("classification");
  r.texte("methode", methode)
      .entier("groupes", groupes)
      .listesNombres("variables", listesDe(variables, [this](const Variable& v) { return nombresAvecManquants(v); }));
  return {GenreResultat::classification, appeler(r), nomsDe(variables), {}};
}

Resultat Atelier::apparier(const QList<Variable>& variables) const {
  const auto binaires = std::count_if(variables.cbegin(), variables.cend(),
                                      [this](const Variable& v) { return mesure(v) == QLatin1String("binaire"); });
  if (binaires > 0 && binaires < variables.size())
    throw refus("melange_apparies", "des oui/non et des nombres ne se comparent pas ensemble");
  std::vector<Nombres> mesures;
  QStringList comptees;
  for (const Variable& v : variables) {
    if (binaires == 0) {
      mesures.push_back(nombresAvecManquants(v));
      continue;
    }
    const Codes c = codes(v);
    // The category index is sent rather than the variable's numbers: texts "1" and "2" would be
    // read as 1 and 2, where the index gives 0 and 1.
    mesures.push_back(indexEnReels(c.codes));
    // The label of the category sent as 1, one per variable, empty when the variable has fewer
    // than two categories. For measures in numbers the whole list stays empty.
    comptees.append(c.libelles.size() >= 2 ? c.libelles[1] : QString());
  }
  Requete r("apparies");
  r.listesNombres("mesures", mesures);
  return {GenreResultat::apparies, appeler(r), nomsDe(variables), comptees};
}

// The weights must follow the rows of the workshop, missing answers included, because the codes
// keep an entry for each. No "niveau" is sent, unlike in decrire, yet the result has the same
// genre.
Resultat Atelier::triPondere(const Variable& variable, std::span<const double> poids) const {
  const Codes c = codes(variable);
  Requete r("tri_pondere");
  r.codes("codes", c.codes).reels("poids", poids).entier("modalites", c.libelles.size());
  return {GenreResultat::tri, appeler(r), c.libelles, {}};
}

Json Atelier::croisePondere(const Variable& ligne, const Variable& colonne, std::span<const double> poids) const {
  return moteur_.analyser(atelier::requeteCroisee("croise_pondere", codes(ligne), codes(colonne), poids));
}

Nombres Atelier::moyennesPonderees(const Variable& mesure, const Variable& groupe,
                                   std::span<const double> poids) const {
  const Codes g = codes(groupe);
  Requete r("moyennes_ponderees");
  r.nombres("valeurs", nombresAvecManquants(mesure))
      .codes("groupes", g.codes)
      .reels("poids", poids)
      .entier("modalites", g.libelles.size());
  const Json contenu = appeler(r);
  Nombres moyennes;
  // An entry that is no number becomes none instead of being skipped; skipping it would shift the
  // later means to the wrong category.
  for (const Json& m : json_souple::tableau(contenu, "moyennes"))
    moyennes.push_back(m.is_number() ? std::optional(m.get<double>()) : std::nullopt);
  return moyennes;
}

Json Atelier::ponderer(const Variable& variable, std::span<const double> parts, std::optional<double> plafond) const {
  const Codes c = codes(variable);
  Requete r("post_stratification");
  // The shares are matched by position, so they have to follow the category order of modalites():
  // the declared ones first, then the other values met in the rows. Without a plafond, that field
  // is left out.
  r.codes("codes", c.codes).entier("modalites", c.libelles.size()).reels("parts", parts);
  if (plafond) r.reel("plafond", *plafond);
  return appeler(r);
}

ResultatIndicateur Atelier::indicateur(Indicateur indicateur, const Variable& variable,
                                       const std::optional<QString>& code, const Variable* groupes,
                                       std::optional<double> seuil) const {
  Nombres valeurs;
  if (indicateur == Indicateur::prevalence) {
    // 1 for the counted category, 0 for any other answer (a list included).
    const qsizetype colonne = tableau_.colonne(variable.id);
    valeurs.reserve(std::size_t(lignes_.size()));
    for (const Ligne* ligne : lignes_) {
      const ValeurDonnee& v = ligne->valeur(colonne);
      // Missing is tested first so that a non-response is sent as none and not as 0. With code
      // "3", the answers 3, 4 and a missing one give 1, 0, none; with no code, each answer given
      // is 0.
      if (tableau_.manquante(variable, v))
        valeurs.push_back(std::nullopt);
      else
        valeurs.push_back(!v.estListe() && code && atelier::_cle(v) == *code ? 1.0 : 0.0);
    }
  } else {
    valeurs = nombresAvecManquants(variable);
  }
  Requete r("indicateur");
  r.texte("genre", indicateur::nom(indicateur)).nombres("valeurs", valeurs).reel("niveau", niveau);
  if (seuil && (indicateur == Indicateur::satisfaction || indicateur == Indicateur::effort)) r.reel("seuil", *seuil);
  QStringList libelles;
  // Without a group variable, the group fields are left out altogether and the result has no
  // labels.
  if (groupes) {
    Codes g = codes(*groupes);
    r.codes("groupes", g.codes).entier("modalites_groupes", g.libelles.size());
    libelles = std::move(g.libelles);
  }
  return {appeler(r), libelles};
}

Json Atelier::matrice(const QList<Variable>& importances, const QList<Variable>& satisfactions) const {
  const auto nombres = [this](const Variable& v) { return nombresAvecManquants(v); };
  Requete r("matrice");
  r.listesNombres("importances", listesDe(importances, nombres))
      .listesNombres("satisfactions", listesDe(satisfactions, nombres));
  return appeler(r);
}

Resultat Atelier::lancer(Analyse analyse, const QList<Variable>& variables, const std::optional<QString>& methode,
                         std::optional<int> groupes) const {
  // The variables read by their place; lists of variables are the engine's to judge.
  static constexpr int minimum[] = {1, 2, 2, 0, 0, 1, 0, 0, 0};
  // The table is read at the number of the enumerator, so its order must follow that of Analyse,
  // and a new analysis needs an entry of its own. A 0 lets even an empty list through.
  if (variables.size() < minimum[static_cast<std::size_t>(analyse)])
    throw refus("requete_invalide", "il manque des variables à l'analyse");
  const auto variable = [&](qsizetype i) -> const Variable& { return variables.at(i); };
  switch (analyse) {
    case Analyse::tri: return decrire(variable(0));
    case Analyse::croise: return croiser(variable(0), variable(1));
    case Analyse::moyennes: return comparer(variable(0), variable(1));
    case Analyse::correlations: return correler(variables, methode);
    case Analyse::fiabilite: return fiabilite(variables);
    // The first variable is the response and the others explain it; alone, it leaves an empty list
    // of explanatory variables.
    case Analyse::expliquer: return regression(variable(0), variables.mid(1));
    case Analyse::resumer: {
      // Numbers and scales together are summarised by components; a number
      // among categories cannot be; without numbers, scales count as
      // categories.
      const auto compte = [&](auto&& garde) {
        return std::count_if(variables.cbegin(), variables.cend(), [&](const Variable& v) { return garde(mesure(v)); });
      };
      const auto numeriques = compte([](const QString& m) { return m == QLatin1String("numerique"); });
      const auto echelles = compte([](const QString& m) {
        return m == QLatin1String("numerique") || m == QLatin1String("ordinale");
      });
      // This test must come before the next, which would refuse plain numbers too. Two numbers and
      // a scale make 3 of 3 and go to composantes; an empty list, 0 of 0, goes there as well.
      if (echelles == variables.size()) return composantes(variables);
      if (numeriques > 0)
        throw refus("melange", "des nombres et des questions à modalités ne se résument pas ensemble");
      if (variables.size() == 2) return correspondances(variable(0), variable(1));
      return correspondancesMultiples(variables);
    }
    // The limit counts every row of the workshop, missing answers included: 20000 rows still take
    // "cah", 20001 take "k_moyennes". The methode argument is not read here, only for
    // correlations.
    case Analyse::groupes:
      // Ward's hierarchy grows with the square of the rows: k-means beyond.
      return classifier(variables, groupes.value_or(3),
                        lignes_.size() <= 20000 ? QStringLiteral("cah") : QStringLiteral("k_moyennes"));
    case Analyse::apparies: return apparier(variables);
  }
  throw refus("requete_invalide", "analyse inconnue");
}

}  // namespace tessamuro
