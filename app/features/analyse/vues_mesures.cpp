// The result views over numeric measures: the comparison of means across
// groups with its post-hoc comparisons and weighted means, the correlations
// (a test card for two variables, a matrix for more) and the reliability of
// a scale. A p-value that is absent counts as 1: it is never clear.
#include "features/analyse/analyse_vue.h"

#include "design/alerte.h"
#include "design/texte.h"
#include "features/analyse/resultat_avance_commun.h"
#include "l10n/texte_iu.h"

#include <cmath>

namespace tessamuro {

using namespace resultat_avance;

namespace {

// These wrappers add the texts from m() to every call, so the views pass only an optional number.
// An absent value goes through unchanged, and the wording of it is left to analyse_textes.
QString entier(std::optional<double> x) { return analyse_textes::entier(m(), x); }
QString nb(std::optional<double> x, int decimales = 2) { return analyse_textes::nb(m(), x, decimales); }
QString ecrireP(std::optional<double> p) { return analyse_textes::ecrireP(m(), p); }

// An index outside the list gives an empty text instead of an invalid access. Callers rely on this
// by passing -1 when they have no index, as lectureMoyennes and posthoc do.
QString libelle(const QStringList& libelles, qsizetype i) {
  return i >= 0 && i < libelles.size() ? libelles.at(i) : QString();
}

// The level arrives as a fraction and is shown as a percentage; a reply without one is worded as
// 95.
QString niveau(const Resultat& r) { return entier(r.nombre("niveau").value_or(0.95) * 100); }

// The comparison is strict, so exactly 0.05 is not clear. The sentences test >= 0.05 for the
// opposite case, which keeps the emphasis in the tables and the wording of the cards in agreement.
bool clair(std::optional<double> p) { return p && *p < 0.05; }

// The sentence of a means comparison; none without both variables.
std::optional<QString> lectureMoyennes(const ContexteVue& c, const Resultat& r, const Json& test) {
  if (!c.mesure || !c.groupe) return std::nullopt;
  if (nombre(test, "p").value_or(1) >= 0.05)
    return texteIu("Pas de différence nette de « %1 » selon « %2 » : les écarts observés peuvent venir du hasard.",
                   "No clear difference in “%1” by “%2”: the observed gaps may be due to chance.")
        .arg(*c.mesure, *c.groupe);
  // The smallest and largest means among the retained groups; the earlier
  // group wins a tie.
  const Json& groupes = r.liste("groupes");
  // All four stay empty until a usable mean is met, so the first one sets both ends and no
  // artificial starting value can leak into the sentence. The index and the mean of each end are
  // set together.
  std::optional<qsizetype> bas, haut;
  std::optional<double> min, max;
  // The entries of "retenus" are positions, not groups: the same number g selects the group's
  // figures in "groupes" and its name in r.libelles. Both lists must therefore keep the same
  // order.
  for (const Json& index : r.liste("retenus")) {
    const std::optional<double> i = nombre(index);
    if (!i) continue;
    const qsizetype g = static_cast<qsizetype>(*i);
    const std::optional<double> moyenne = nombre(entree(groupes, g), "moyenne");
    if (!moyenne) continue;
    // The comma puts both assignments under the one condition. With means 3.2, 4.1 and 3.2 for
    // groups 0, 1 and 2, group 0 sets both ends, group 1 replaces only the maximum, and group 2
    // changes nothing because 3.2 is not below 3.2.
    if (!min || *moyenne < *min) min = moyenne, bas = g;
    if (!max || *moyenne > *max) max = moyenne, haut = g;
  }
  // Passing all the values in one arg call replaces the markers in a single pass, so a label that
  // itself contains "%3" is not taken for a marker. If no mean was usable, the -1 fallback yields
  // empty names.
  return texteIu("« %1 » diffère selon « %2 » : la moyenne va de %3 (%4) à %5 (%6).",
                 "“%1” differs by “%2”: the mean ranges from %3 (%4) to %5 (%6).")
      .arg(*c.mesure, *c.groupe, nb(min), libelle(r.libelles, bas.value_or(-1)), nb(max),
           libelle(r.libelles, haut.value_or(-1)));
}

// Builds the list of test conditions for the card, each as a flag saying whether it holds and the
// sentence to show. Normality comes first because it decides whether the variances are mentioned
// at all.
QList<std::pair<bool, QString>> conditionsMoyennes(const Resultat& r) {
  const Json& conditions = json_souple::objet(r.contenu, "conditions");
  QList<std::pair<bool, QString>> l;
  const bool normale = json_souple::vrai(conditions, "normalite");
  if (normale)
    l.append({true, texteIu("Distribution proche de la normale dans chaque groupe, ou groupes d'au moins 30 personnes.",
                            "Distribution close to normal in each group, or groups of at least 30 people.")});
  else
    l.append({false, texteIu("La distribution s'écarte de la normale dans au moins un groupe de moins de 30 personnes : "
                             "Tessamuro utilise un test sur les rangs.",
                             "The distribution departs from normal in at least one group of fewer than 30 people: "
                             "Tessamuro uses a rank test.")});
  // The variance line appears only when normality holds: otherwise the previous sentence has
  // already announced a rank test. The verdict is read from "variances_egales"; Levene's p is only
  // quoted in the text and is not compared with a threshold here.
  const Json* levene = json_souple::valeur(conditions, "levene");
  if (normale && levene && levene->is_object()) {
    const QString p = ecrireP(nombre(*levene, "p"));
    if (json_souple::vrai(conditions, "variances_egales"))
      l.append({true, texteIu("Variances comparables entre les groupes (test de Levene : %1).",
                              "Similar variances across groups (Levene's test: %1).")
                          .arg(p)});
    else
      l.append({false, texteIu("Variances inégales entre les groupes (test de Levene : %1) : Tessamuro utilise la "
                               "version de Welch.",
                               "Unequal variances across groups (Levene's test: %1): Tessamuro uses Welch's version.")
                           .arg(p)});
  }
  return l;
}

// Returns a title and a table of pairs, or an empty list when there are no comparisons, so that
// _moyennes can append the result without testing it.
QList<QWidget*> posthoc(const Resultat& r) {
  const Json& paires = json_souple::objet(r.contenu, "paires");
  const Json& comparaisons = json_souple::tableau(paires, "comparaisons");
  if (comparaisons.empty()) return {};
  auto* titre = new TmTexte(analyse_textes::nomPaires(m(), json_souple::texte(paires, "methode")), TmTypo::titre,
                            TmCouleur::onSurface);
  std::vector<std::vector<TmCase>> lignes;
  // The template is fetched once and reused: arg returns a new string and leaves lien untouched
  // for the next pair.
  const QString lien = texteIu("%1 et %2", "%1 vs %2");
  for (const Json& comparaison : comparaisons) {
    const Json& g = json_souple::tableau(comparaison, "groupes");
    // Each pair names its groups by position. A missing position becomes -1, which libelle turns
    // into an empty text, so the row is still shown with its difference and p.
    const auto index = [&](qsizetype k) { return static_cast<qsizetype>(nombreA(g, k).value_or(-1)); };
    const std::optional<double> p = nombre(comparaison, "p");
    // Accent and bold follow the same test on the adjusted p: 0.03 is emphasised, while 0.05 and
    // an absent p are not.
    lignes.push_back({{lien.arg(libelle(r.libelles, index(0)), libelle(r.libelles, index(1)))},
                      {nb(nombre(comparaison, "difference"))},
                      {.texte = ecrireP(p), .accent = clair(p), .gras = clair(p)}});
  }
  QWidget* t = AnalyseVue::_tableau({{texteIu("Comparaison", "Comparison"), false, 240},
                                     {texteIu("Différence", "Difference"), true, 160},
                                     {texteIu("p ajustée", "Adjusted p"), true, 160}},
                                    std::move(lignes));
  // Replaces the general name given by _tableau, so that this table can be told apart from the
  // table of means on the same page.
  t->setObjectName(QStringLiteral("tableauPaires"));
  return {titre, t};
}

}  // namespace

// Stacks the blocks in reading order: figures per group, people left out, groups not compared,
// then the test card or the alert that stands in for it, and last the pairs.
QList<QWidget*> AnalyseVue::_moyennes(const ContexteVue& c, const Resultat& r) {
  const Json& groupes = r.liste("groupes");
  std::vector<TmColonne> colonnes{{texteIu("Groupe", "Group"), false, 240},
                                  {texteIu("Effectif", "Count"), true, 160},
                                  {texteIu("Moyenne", "Mean"), true, 160},
                                  {texteIu("Écart-type", "Std. deviation"), true, 160}};
  // The median is dropped in the compact layout. The row loop tests the same flag, and the two
  // must change together so that each row has as many cells as there are columns.
  if (!c.compact) colonnes.push_back({texteIu("Médiane", "Median"), true, 160});
  std::vector<std::vector<TmCase>> lignes;
  for (qsizetype i = 0; i < r.libelles.size(); ++i) {
    // Figures are matched to names by position, and the loop runs over the names, so every group
    // keeps its row even if its figures are missing.
    const Json& g = entree(groupes, i);
    std::vector<TmCase> l{{r.libelles.at(i)},
                          {entier(nombre(g, "effectif"))},
                          {nb(nombre(g, "moyenne"))},
                          {nb(nombre(g, "ecart_type"))}};
    if (!c.compact) l.push_back({.texte = nb(nombre(g, "mediane")), .discret = true});
    lignes.push_back(std::move(l));
  }
  QList<QWidget*> blocs{_tableau(std::move(colonnes), std::move(lignes))};
  if (const QString e = _ecartes(r); !e.isEmpty()) blocs << note(e);
  // Fewer retained positions than names means that some group was set aside: with four names and
  // three retained, the note is added. The cast gives both sides a signed type.
  if (static_cast<qsizetype>(r.liste("retenus").size()) < r.libelles.size()) {
    auto* n = note(texteIu("Les groupes de moins de deux personnes ne sont pas comparés.",
                           "Groups of fewer than two people are not compared."));
    n->setObjectName(QStringLiteral("groupesNonCompares"));
    blocs << n;
  }
  // The presence of a "test" object alone selects the card; the group sizes are not counted again
  // here.
  if (const Json* test = r.objet("test")) {
    QStringList complements;
    // The interval sentence is added only when the reply holds an array, since its two bounds are
    // read by position: 0 is the lower one and 1 the upper one.
    if (const Json* intervalle = json_souple::valeur(*test, "intervalle"); intervalle && intervalle->is_array())
      complements << texteIu("Différence des moyennes : %1 (intervalle de confiance à %2 % : de %3 à %4).",
                             "Difference in means: %1 (%2% confidence interval: %3 to %4).")
                         .arg(nb(nombre(*test, "difference")), niveau(r), nb(nombreA(*intervalle, 0)),
                              nb(nombreA(*intervalle, 1)));
    blocs << _carteTest(analyse_textes::ligneTest(m(), *test),
                        analyse_textes::nomTest(m(), json_souple::texte(*test, "methode")), complements,
                        conditionsMoyennes(r), lectureMoyennes(c, r, *test));
  } else {
    auto* a = new TmAlerte(texteIu("Il faut au moins deux groupes de deux personnes ou plus pour lancer un test.",
                                   "A test needs at least two groups of two or more people."),
                           TmGenreAlerte::information);
    a->setObjectName(QStringLiteral("sansTest"));
    blocs << a;
  }
  // Added after both branches: posthoc decides for itself whether there is anything to show.
  blocs << posthoc(r);
  return blocs;
}

// Shows one weighted mean per group, or nothing when the context carries none. The note speaks of
// "the test above", so these blocks have to be placed after those of _moyennes.
QList<QWidget*> AnalyseVue::_moyennesPonderees(const ContexteVue& c, const Resultat& r) {
  if (!c.moyennesPonderees) return {};
  const Nombres& moyennes = *c.moyennesPonderees;
  auto* n = note(texteIu("Moyennes pondérées (redressement sur : %1). Le test ci-dessus reste calculé sur les effectifs "
                         "bruts.",
                         "Weighted means (weighting on: %1). The test above is still computed on raw counts.")
                     .arg(c.redressement));
  n->setObjectName(QStringLiteral("notePonderee"));
  std::vector<std::vector<TmCase>> lignes;
  for (qsizetype i = 0; i < r.libelles.size(); ++i) {
    // The means are matched to the names by position. The bound check covers a shorter list: with
    // three names and two means, the third group gets no value and its row says that there is no
    // one.
    const std::optional<double> x =
        static_cast<std::size_t>(i) < moyennes.size() ? moyennes[std::size_t(i)] : std::nullopt;
    // A NaN or infinite mean is treated like an absent one and replaced by words, so no such value
    // reaches the number formatting. x is tested first because an empty optional must not be
    // dereferenced.
    TmCase valeur = x && std::isfinite(*x) ? TmCase{.texte = nb(x), .gras = true}
                                           : TmCase{.texte = texteIu("Aucune personne", "No one"), .discret = true};
    lignes.push_back({{r.libelles.at(i)}, std::move(valeur)});
  }
  QWidget* t = _tableau(
      {{texteIu("Groupe", "Group"), false, 240}, {texteIu("Moyenne pondérée", "Weighted mean"), true, 160}},
      std::move(lignes));
  t->setObjectName(QStringLiteral("tableauPondere"));
  return {n, t};
}

// Exactly two variables give a card with a worded reading; otherwise the result is a square
// matrix. Both forms end with the note on people left out.
QList<QWidget*> AnalyseVue::_correlations(const ContexteVue& c, const Resultat& r) {
  const Json& coefficients = r.liste("coefficients");
  const Json& ps = r.liste("p");
  QList<QWidget*> blocs;
  if (r.libelles.size() == 2) {
    // Cell (0, 1) pairs the first variable with the second, and the p and the interval are read at
    // the same place. A missing coefficient counts as 0.
    const double coef = nombreA(coefficients, 0, 1).value_or(0);
    const std::optional<double> p = nombreA(ps, 0, 1);
    const QString nom = analyse_textes::nomCoefficient(m(), json_souple::texte(r.contenu, "methode"));
    QStringList complements;
    // "intervalles" is a matrix whose cells are themselves pairs, so two steps reach the cell and
    // its size is checked before the bounds are read. Without a full pair the card simply has no
    // interval sentence.
    const Json& paire = entree(entree(r.liste("intervalles"), 0), 1);
    if (paire.is_array() && paire.size() >= 2)
      complements << texteIu("Intervalle de confiance à %1 % : de %2 à %3.", "%1% confidence interval: %2 to %3.")
                         .arg(niveau(r), nb(nombreA(paire, 0)), nb(nombreA(paire, 1)));
    const QString& a = r.libelles.at(0);
    const QString& b = r.libelles.at(1);
    QString lecture;
    const QString force = analyse_textes::force(m(), coef);
    // The p-value is judged before the sign: a coefficient of 0.60 with p = 0.20 is worded as no
    // clear link, while -0.40 with p = 0.01 reaches the negative sentence. The strength word is
    // used only in the last two cases.
    if (p.value_or(1) >= 0.05)
      lecture = texteIu("Aucun lien net entre « %1 » et « %2 » : les écarts observés peuvent venir du hasard.",
                        "No clear link between “%1” and “%2”: the observed gaps may be due to chance.")
                    .arg(a, b);
    else if (coef >= 0)
      lecture = texteIu("Lien positif %1 entre « %2 » et « %3 » : quand l'une augmente, l'autre augmente aussi.",
                        "%1 positive link between “%2” and “%3”: when one increases, so does the other.")
                    .arg(force, a, b);
    else
      lecture = texteIu("Lien négatif %1 entre « %2 » et « %3 » : quand l'une augmente, l'autre diminue.",
                        "%1 negative link between “%2” and “%3”: when one increases, the other decreases.")
                    .arg(force, a, b);
    // A sentence starts with a capital letter; the strength word keeps its
    // case inside the sentence.
    if (!lecture.isEmpty()) lecture[0] = lecture[0].toUpper();
    blocs << _carteTest(texteIu("%1 = %2 ; %3 ; n = %4", "%1 = %2; %3; n = %4")
                            .arg(nom, nb(coef), ecrireP(p), entier(r.nombre("effectif"))),
                        nom, complements, {}, lecture, !c.methodeChoisie);
  } else {
    // The first header is empty because its column holds the row names. Three variables therefore
    // give four columns and three rows.
    std::vector<TmColonne> colonnes{{QString(), false, 160}};
    for (const QString& l : r.libelles) colonnes.push_back({l, true, 160});
    std::vector<std::vector<TmCase>> lignes;
    for (qsizetype i = 0; i < r.libelles.size(); ++i) {
      std::vector<TmCase> l{{.texte = r.libelles.at(i), .gras = true}};
      for (qsizetype j = 0; j < r.libelles.size(); ++j) {
        // The diagonal is written as 1 without reading the reply and carries no p, since a
        // variable is not tested against itself. A cell is still pushed before continue, otherwise
        // the rest of the row would shift left.
        if (i == j) {
          l.push_back({.texte = nb(1.0), .discret = true});
          continue;
        }
        const std::optional<double> p = nombreA(ps, i, j);
        l.push_back({.texte = nb(nombreA(coefficients, i, j)) + QStringLiteral(" (") + ecrireP(p) + QLatin1Char(')'),
                     .accent = clair(p),
                     .gras = clair(p)});
      }
      lignes.push_back(std::move(l));
    }
    // The count is taken before the call because the rows are moved into the lambda there, and C++
    // does not fix the order in which arguments are evaluated. Read inside the call, the size
    // could be that of an emptied vector.
    const int n = static_cast<int>(lignes.size());
    // The lambda owns the rows, so the table can ask for them after this method has returned; each
    // request gets a copy of the row.
    blocs << _tableauLarge(std::move(colonnes), [l = std::move(lignes)](int i) { return l.at(std::size_t(i)); }, n);
  }
  if (const QString e = _ecartes(r); !e.isEmpty()) blocs << note(e);
  return blocs;
}

QList<QWidget*> AnalyseVue::_fiabilite(const ContexteVue& c, const Resultat& r) {
  // A missing alpha counts as 0 and so falls in the lowest band. The bands are tested from the top
  // down on the unrounded value: 0.85 fails 0.90, passes 0.80 and is worded as good.
  const double alpha = r.nombre("alpha").value_or(0);
  QString coherence;
  if (alpha >= 0.90)
    coherence = texteIu("Cohérence excellente : les items mesurent bien la même chose.",
                        "Excellent consistency: the items measure the same thing.");
  else if (alpha >= 0.80)
    coherence = texteIu("Bonne cohérence : l'échelle est fiable.", "Good consistency: the scale is reliable.");
  else if (alpha >= 0.70)
    coherence = texteIu("Cohérence acceptable (alpha d'au moins 0,70).", "Acceptable consistency (alpha of at least 0.70).");
  else
    coherence = texteIu("Cohérence insuffisante (alpha inférieur à 0,70) : l'échelle n'est pas fiable telle quelle. "
                        "Regardez la colonne « Alpha sans l'item ».",
                        "Insufficient consistency (alpha below 0.70): the scale is not reliable as is. Check the "
                        "“Alpha if item removed” column.");
  // The consistency sentence is passed as the card's single condition. Its flag uses the limit of
  // the last band, 0.70, so it is false exactly when the sentence says the consistency is
  // insufficient.
  QList<QWidget*> blocs{_carteTest(texteIu("Alpha de Cronbach = %1 (%2 items, n = %3)",
                                           "Cronbach's alpha = %1 (%2 items, n = %3)")
                                       .arg(nb(alpha), entier(r.nombre("items")), entier(r.nombre("effectif"))),
                                   texteIu("Fiabilité d'une échelle", "Scale reliability"), {},
                                   {{alpha >= 0.70, coherence}}, std::nullopt, false)};

  // Both layouts start with the item and end with the correlation and the alpha without it. The
  // wide one inserts the mean and the deviation between them, and the row loop has to push its
  // cells in that same order.
  std::vector<TmColonne> colonnes;
  if (c.compact)
    colonnes = {{QStringLiteral("Item"), false, 160},
                {texteIu("Corrélation", "Correlation"), true, 120},
                {texteIu("Alpha sans", "Alpha without"), true, 120}};
  else
    colonnes = {{QStringLiteral("Item"), false, 240},
                {texteIu("Moyenne", "Mean"), true, 160},
                {texteIu("Écart-type", "Std. deviation"), true, 160},
                {texteIu("Corrélation avec les autres items", "Correlation with the other items"), true, 240},
                {texteIu("Alpha sans l'item", "Alpha if item removed"), true, 160}};
  std::vector<std::vector<TmCase>> lignes;
  for (qsizetype i = 0; i < r.libelles.size(); ++i) {
    std::vector<TmCase> l{{r.libelles.at(i)}};
    if (!c.compact) {
      l.push_back({nb(nombreA(r.liste("moyennes"), i))});
      l.push_back({nb(nombreA(r.liste("ecarts_types"), i))});
    }
    l.push_back({nb(nombreA(r.liste("correlation_item_total"), i))});
    const std::optional<double> sans = nombreA(r.liste("alpha_sans_item"), i);
    // Marks an item whose removal would raise the alpha of the scale. With an alpha of 0.78, an
    // item at 0.81 is emphasised, while one at exactly 0.78 or without a value is not.
    const bool monte = sans && *sans > alpha;
    l.push_back({.texte = nb(sans), .accent = monte, .gras = monte});
    lignes.push_back(std::move(l));
  }
  blocs << _tableau(std::move(colonnes), std::move(lignes));
  // The compact headers are shortened to fit, so this note gives their full meaning; the wide
  // headers need no such help.
  if (c.compact)
    blocs << note(texteIu("Corrélation : lien de l'item avec les autres items. Alpha sans : alpha de l'échelle si on "
                          "retire cet item.",
                          "Correlation: link between the item and the other items. Alpha without: alpha of the scale "
                          "if this item is removed."));
  if (const QString e = _ecartes(r); !e.isEmpty()) blocs << note(e);
  return blocs;
}

}  // namespace tessamuro
