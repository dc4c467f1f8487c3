// The advanced results built from engine replies written by hand: the
// regression's conditions, cells and sentences, the paired tests' lines and
// shares, the factor maps and their tables, the clustering's overall means
// and what stands out; and every kind drawn in the six looks.
#include "features/analyse/resultat_avance.h"

#include "design/bouton.h"
#include "design/composants_factoriel.h"
#include "design/texte.h"
#include "features/analyse/analyse_vue.h"
#include "qt/variantes_rendu.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessamuro {
namespace {

// The meaning of the two label lists depends on the kind. For a regression, l1 names the
// explanatory variables; for paired measures, l1 names the measures and l2 the answer counted for
// each; for an AFC, l1 labels the rows and l2 the columns.
Resultat resultat(GenreResultat genre, const char* json, QStringList l1 = {}, QStringList l2 = {}) {
  return {genre, Json::parse(json), std::move(l1), std::move(l2)};
}

// An empty ajouter means the view gets no add button. The optional reponse is the name of the
// explained variable, which the regression sentences quote.
std::unique_ptr<ResultatAvance> vue(const Resultat& r, bool compact = false, std::function<void()> ajouter = {},
                                    std::optional<QString> reponse = std::nullopt) {
  return std::make_unique<ResultatAvance>(r, compact, std::move(ajouter), std::move(reponse));
}

// The search goes through all descendants, so a text is found however deeply the view nests it.
QStringList textes(const QWidget& w) {
  QStringList r;
  for (auto* t : w.findChildren<TmTexte*>()) r << t->texte();
  return r;
}

// This compares whole texts, not fragments: the expected string must equal the complete content of
// one TmTexte, including spaces and punctuation.
bool contient(const QWidget& w, const QString& texte) { return textes(w).contains(texte); }

// The conditions as (met, text), in order.
QList<std::pair<bool, QString>> conditions(const QWidget& w) {
  QList<std::pair<bool, QString>> r;
  // Condition rows are recognised by object name alone, so renaming either name in the view would
  // make this list come back empty or short instead of failing here.
  for (auto* rangee : w.findChildren<QWidget*>()) {
    const bool remplie = rangee->objectName() == QLatin1String("conditionRemplie");
    if (!remplie && rangee->objectName() != QLatin1String("conditionNonRemplie")) continue;
    // The row must contain a TmTexte, since the pointer found is dereferenced at once. If it has
    // several, the first one found is the text compared.
    r.append({remplie, rangee->findChild<TmTexte*>()->texte()});
  }
  return r;
}

// The tests index this list by position, so the order in which the view creates its tables
// matters: for the factor maps the axes table comes first, then the coordinates.
QList<TmTableau*> tableaux(const QWidget& w) { return w.findChildren<TmTableau*>(); }

// Cells come from the callback in the table's parameters, so the tests read what the table would
// show without painting it.
std::vector<TmCase> ligne(const TmTableau& t, int i) { return t.parametres().cellules(i); }

// Cell vectors follow the same column order, so a title's index here is also the index to use on
// the result of ligne().
QStringList titres(const TmTableau& t) {
  QStringList r;
  for (const TmColonne& c : t.parametres().colonnes) r << c.titre;
  return r;
}

// ---- regressions ----

constexpr const char* lineaire = R"({
  "coefficients": [
    {"constante": true, "estimation": 1.5, "p": 0.01, "intervalle": [0.5, 2.5]},
    {"constante": false, "estimation": 0.8, "p": 0.0004, "intervalle": [0.4, 1.2]},
    {"constante": false, "estimation": -0.2, "p": 0.0012, "intervalle": [-0.3, -0.1]},
    {"constante": false, "estimation": 0.1, "intervalle": [-0.1, 0.3]}
  ],
  "r2": 0.4261, "r2_ajuste": 0.41, "ddl_modele": 3, "ddl_residus": 96, "f": 23.7, "p": 0.00001,
  "effectif": 100, "manquants": 1, "vif": %VIF%})";

// Builds the linear regression reply around a chosen "vif" value. There are four coefficients but
// three labels, because the constant takes none: coefficient 1 is « Âge », 2 « Revenu », 3 «
// Taille ».
Resultat regression(const char* vif) {
  std::string j = lineaire;
  // The template is not valid JSON until this replacement is made, so it must come before the
  // parse. The 5 is the length of the marker, and the argument must itself be JSON text, such as
  // "[]" or "null".
  j.replace(j.find("%VIF%"), 5, vif);
  return {GenreResultat::regressionLineaire, Json::parse(j), {"Âge", "Revenu", "Taille"}, {}};
}

// A VIF above 5 names its variable, and so does a null entry: in [1.4, 6.2, null], « Revenu » is
// listed for 6.2 and « Taille » for the null. When none is too high, the largest is quoted. A
// fourth value without a label leaves an empty name in the list, and a null or empty list gives no
// condition at all.
TEST(ResultatAvance, VifSelonSaListe) {
  essais::Langue fr(QLocale::French);
  const struct {
    const char* vif;
    QList<std::pair<bool, QString>> attendu;
  } cas[] = {
      {"[1.4, 6.2, null]",
       {{false, "Variables trop liées entre elles (VIF supérieur à 5) : Revenu, Taille. Gardez-en une seule."}}},
      {"[1.4, 2.1]", {{true, "Pas de colinéarité : le plus grand VIF vaut 2,1 (moins de 5)."}}},
      {"[7, 1.2, 1.3, 8]",
       {{false, "Variables trop liées entre elles (VIF supérieur à 5) : Âge, . Gardez-en une seule."}}},
      {"null", {}},
      {"[]", {}},
  };
  for (const auto& c : cas) {
    auto v = vue(regression(c.vif));
    // The streamed VIF text identifies the failing case, as the loop runs them all in a single
    // test.
    EXPECT_EQ(conditions(*v), c.attendu) << c.vif;
  }
}

TEST(ResultatAvance, CoefficientsLineaires) {
  essais::Langue fr(QLocale::French);
  // The null VIF leaves the conditions out, and the response name is passed because the sentence
  // checked below quotes « Satisfaction ».
  auto v = vue(regression("null"), false, {}, QStringLiteral("Satisfaction"));
  const QList<TmTableau*> t = tableaux(*v);
  ASSERT_EQ(t.size(), 1);
  EXPECT_EQ(titres(*t[0]), (QStringList{"Variable", "Effet", "Intervalle de confiance (95 %)", "p"}));
  ASSERT_EQ(t[0]->parametres().nombreLignes, 4);
  // Expected cells by row. Bold marks the variable names, while the accent marks an effect with p
  // below 0.05. Variables carry an explicit plus sign, the constant does not. A p of 0.0004 is
  // written "< 0,001", but 0.0012 rounds to "0,001".
  const struct {
    int ligne;
    const char* nom;
    bool gras;
    const char* valeur;
    bool accent;
    const char* intervalle;
    const char* p;
  } attendu[] = {
      // The constant is never highlighted, even with p below 0.05.
      {0, "Valeur de départ (constante)", false, "1,50", false, "de 0,50 à 2,50", "0,010"},
      {1, "Âge", true, "+0,80", true, "de 0,40 à 1,20", "< 0,001"},
      {2, "Revenu", true, "-0,20", true, "de -0,30 à -0,10", "0,001"},
      // No p: an empty cell, never clear.
      {3, "Taille", true, "+0,10", false, "de -0,10 à 0,30", ""},
  };
  for (const auto& a : attendu) {
    const std::vector<TmCase> c = ligne(*t[0], a.ligne);
    EXPECT_EQ(c[0].texte, a.nom);
    EXPECT_EQ(c[0].gras, a.gras) << a.ligne;
    EXPECT_EQ(c[1].texte, a.valeur);
    EXPECT_EQ(c[1].accent, a.accent) << a.ligne;
    EXPECT_EQ(c[2].texte, a.intervalle);
    EXPECT_EQ(c[3].texte, a.p);
  }
  // The same r2 of 0.4261 appears twice with different rounding: 0,43 in this line of figures and
  // 42,6 % in the sentence below.
  EXPECT_TRUE(contient(*v, "R² = 0,43 ; R² ajusté = 0,41 ; F (3, 96) = 23,70 ; p < 0,001 ; n = 100"));
  // One person left out takes the singular wording; the logistic test covers the plural with
  // three.
  EXPECT_TRUE(contient(*v, "1 personne écartée : une de ses réponses manque."));
  // Only effects with a p below 0.05 get a sentence. « Taille » has no p, so it stays in the table
  // but is not mentioned here.
  EXPECT_TRUE(contient(*v, "À autres variables égales, quand « Âge » augmente de 1, « Satisfaction » change en "
                           "moyenne de +0,80. À autres variables égales, quand « Revenu » augmente de 1, "
                           "« Satisfaction » change en moyenne de -0,20. Ces variables expliquent 42,6 % des écarts."));
  EXPECT_TRUE(contient(*v, "Une régression montre des liens, pas des causes."));

  // Compact: no interval column.
  auto c = vue(regression("null"), true);
  EXPECT_EQ(titres(*tableaux(*c)[0]), (QStringList{"Variable", "Effet", "p"}));
  // The cells must lose the interval together with the title; otherwise p would end up under the
  // wrong column.
  EXPECT_EQ(ligne(*tableaux(*c)[0], 1).size(), 3u);
}

TEST(ResultatAvance, AucunEffetNet) {
  essais::Langue en(QLocale::English);
  // The second coefficient has no "constante" key and must still be read as a variable, and
  // neither has an interval. An r2 of 0.12 reads "12%" here, without a needless decimal, where
  // 0.4261 gave 42,6 %.
  auto v = vue(resultat(GenreResultat::regressionLineaire, R"({
    "coefficients": [{"constante": true, "estimation": 2, "p": 0.001}, {"estimation": 0.3, "p": 0.4}],
    "r2": 0.12, "manquants": 0})",
                        {"Age"}));
  EXPECT_TRUE(contient(*v, "No variable has a clear effect. These variables explain 12% of the differences."));
  EXPECT_TRUE(contient(*v, "No missing answers."));
  EXPECT_EQ(titres(*tableaux(*v)[0]), (QStringList{"Variable", "Effect", "95% confidence interval", "p"}));
  // Row 0 is the constant, plain despite its p of 0.001; row 1 is « Age », plain because its p is
  // 0.4.
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(ligne(*tableaux(*v)[0], i)[1].accent);
}

TEST(ResultatAvance, RegressionLogistique) {
  essais::Langue fr(QLocale::French);
  // The two values sit around the limit of 10 events per variable, which is itself enough: 9.5
  // fails and 10 passes.
  const struct {
    double epv;
    bool remplie;
    const char* texte;
  } cas[] = {{9.5, false, "9,5 événements par variable explicative (10 au moins conseillés)."},
             {10, true, "10,0 événements par variable explicative (10 au moins conseillés)."}};
  for (const auto& c : cas) {
    Json j = Json::parse(R"({
      "coefficients": [{"constante": true, "estimation": -1, "p": 0.2}, {"estimation": 0.7, "p": 0.003}],
      "rapports_cotes": [{"valeur": 0.37}, {"valeur": 2.01, "intervalle": [1.2, 3.4]}],
      "pseudo_r2": 0.18, "effectif": 120, "aic": 140.26, "bon_classement": 0.725, "manquants": 3})");
    // The value is set after parsing so that one reply serves both cases; everything else checked
    // in the loop must stay the same whichever way the condition falls.
    j["evenements_par_variable"] = c.epv;
    auto v = vue({GenreResultat::regressionLogistique, j, {"Âge"}, {"Oui", "Non"}}, false, {}, QStringLiteral("Achat"));
    EXPECT_EQ(conditions(*v), (QList<std::pair<bool, QString>>{
                                  {c.remplie, c.texte}, {true, "72,5 % des personnes sont bien classées par le modèle."}}));
    // The constant is not shown.
    const QList<TmTableau*> t = tableaux(*v);
    // With the constant hidden, table row 0 corresponds to entry 1 of both "coefficients" and
    // "rapports_cotes". An index that forgot this shift would show 0,37 instead of 2,01.
    ASSERT_EQ(t[0]->parametres().nombreLignes, 1);
    EXPECT_EQ(titres(*t[0])[1], QStringLiteral("Rapport de cotes"));
    const std::vector<TmCase> l = ligne(*t[0], 0);
    EXPECT_EQ(l[0].texte, QStringLiteral("Âge"));
    // The effect shown is the odds ratio, not the estimate of 0.7. The p still comes from the
    // coefficient, while the interval comes from the ratio.
    EXPECT_EQ(l[1].texte, QStringLiteral("2,01"));
    EXPECT_TRUE(l[1].accent);
    EXPECT_EQ(l[2].texte, QStringLiteral("de 1,20 à 3,40"));
    EXPECT_EQ(l[3].texte, QStringLiteral("0,003"));
    EXPECT_TRUE(contient(*v, "Pseudo-R² de McFadden = 0,18 ; n = 120 ; AIC = 140,3"));
    // The outcome named in the sentence is the first entry of the second label list; « Non » does
    // not appear in it.
    EXPECT_TRUE(contient(*v, "On explique la chance que « Achat » vaille « Oui »."));
    EXPECT_TRUE(contient(*v, "3 personnes écartées : une de leurs réponses manque."));
    EXPECT_TRUE(contient(*v, "À autres variables égales, « Âge » multiplie la chance par 2,01."));
  }
}

// ---- paired measures ----

TEST(ResultatAvance, MesuresAppariees) {
  // Each case gives a reply with its labels, then what the view must show. Binary measures are
  // shown as shares (0.25 gives "25,0 %"), others as means with two decimals (3.2 gives "3,20"),
  // and a null mean as an empty cell.
  const struct {
    QLocale::Language langue;
    const char* json;
    QStringList l1, l2;
    // Null when the case does not check the test's title; the line of figures is compared every
    // time.
    const char* titre;
    const char* ligne;
    QStringList notes;  // expected among the texts
    // Texts that must not appear: the McNemar case with "exacte" false must not claim an exact
    // p-value.
    QStringList absentes;
    QStringList valeurs;
    // The conclusion depends on p: 0.03, 0.04 and 0.039 say the measures differ, 0.27 says they do
    // not, and a missing p is treated as no clear difference.
    const char* phrase;
  } cas[] = {
      {QLocale::French,
       R"({"test": {"methode": "wilcoxon_signe", "statistique": 12, "p": 0.03, "effet": {"valeur": 0.45}},
           "moyennes": [3.2, 3.9], "manquants": 0})",
       {"Avant", "Après"}, {}, "Test de Wilcoxon signé", "V = 12 ; p = 0,030 ; r = 0,45",
       {"Les différences ne suivent pas une loi normale : le test de Wilcoxon, sur les rangs, remplace le test t."},
       {}, {"3,20", "3,90"}, "Les mesures diffèrent nettement pour les mêmes personnes."},
      {QLocale::French,
       R"({"test": {"methode": "mcnemar", "statistique": 1.2, "ddl": 1, "p": 0.27, "exacte": false},
           "binaires": true, "moyennes": [0.25, 0.4], "manquants": 2})",
       {"Avant", "Après"}, {"Oui", "Oui"}, nullptr, "χ² (1) = 1,20 ; p = 0,270",
       {"2 personnes écartées : une de leurs réponses manque."},
       {"Moins de 25 personnes ont changé d'avis : valeur p exacte."}, {"25,0 %", "40,0 %"},
       "Les mesures ne diffèrent pas nettement pour les mêmes personnes."},
      {QLocale::English,
       R"({"test": {"methode": "mcnemar", "statistique": 0.5, "ddl": 1, "p": 0.04, "exacte": true},
           "binaires": true, "moyennes": [0.25, 0.4]})",
       {"Before", "After"}, {"Yes"}, nullptr, "χ²(1) = 0.50; p = 0.040", {"Fewer than 25 people changed: exact p-value."},
       {}, {"25.0%", "40.0%"}, "The measures clearly differ for the same people."},
      {QLocale::English, R"({"test": {"methode": "friedman", "statistique": 6.5, "ddl": 2, "p": 0.039,
           "effet": {"valeur": 0.31}}, "moyennes": [1, 2, null]})",
       {"A", "B", "C"}, {}, nullptr, "χ²(2) = 6.50; p = 0.039", {"Effect size: Kendall's W = 0.31."}, {},
       {"1.00", "2.00", ""}, "The measures clearly differ for the same people."},
      // No test map: read as the last test name, the χ² form with empty numbers.
      {QLocale::French, R"({})", {}, {}, "Q de Cochran", "χ² () =  ; ", {}, {}, {},
       "Les mesures ne diffèrent pas nettement pour les mêmes personnes."},
  };
  for (const auto& c : cas) {
    // The language is set before the view is built, because the wording, the decimal separator and
    // the spacing around signs all follow it.
    essais::Langue l(c.langue);
    auto v = vue(resultat(GenreResultat::apparies, c.json, c.l1, c.l2));
    const QStringList t = textes(*v);
    if (c.titre) {
      EXPECT_TRUE(t.contains(c.titre)) << c.json;
    }
    // On failure the message lists the texts found, which makes a difference of one space or
    // separator visible.
    EXPECT_TRUE(t.contains(c.ligne)) << c.json << "\n" << t.join('|').toStdString();
    for (const QString& n : c.notes) EXPECT_TRUE(t.contains(n)) << n.toStdString();
    for (const QString& n : c.absentes) EXPECT_FALSE(t.contains(n)) << n.toStdString();
    EXPECT_TRUE(t.contains(c.phrase));
    const QList<TmTableau*> tab = tableaux(*v);
    ASSERT_EQ(tab.size(), 1);
    QStringList valeurs;
    // Column 0 holds the measure's name, so the mean or share is read from column 1.
    for (int i = 0; i < tab[0]->parametres().nombreLignes; ++i) valeurs << ligne(*tab[0], i)[1].texte;
    EXPECT_EQ(valeurs, c.valeurs) << c.json;
    EXPECT_TRUE(conditions(*v).isEmpty());
  }
  essais::Langue fr(QLocale::French);
  auto v = vue(resultat(GenreResultat::apparies,
                        R"({"test": {"methode": "mcnemar", "p": 0.2}, "binaires": true, "moyennes": [0.25, 0.4]})",
                        {"Avant", "Après"}, {"Oui"}));
  EXPECT_EQ(titres(*tableaux(*v)[0]), (QStringList{"Mesure", "Part de « oui »"}));
  // The counted answer is added in brackets only where l2 has an entry. It has one for two
  // measures here, so the second keeps its bare name.
  EXPECT_EQ(ligne(*tableaux(*v)[0], 0)[0].texte, QStringLiteral("Avant (Oui)"));
  EXPECT_EQ(ligne(*tableaux(*v)[0], 1)[0].texte, QStringLiteral("Après"));
}

// For a kind that prend() refuses, the view must still have a layout, but with nothing in it: the
// count is read through the layout pointer.
TEST(ResultatAvance, GenreNonPrisVide) {
  for (GenreResultat g : {GenreResultat::tri, GenreResultat::croise, GenreResultat::fiabilite}) {
    EXPECT_FALSE(ResultatAvance::prend(g));
    auto v = vue(resultat(g, "{}"));
    EXPECT_EQ(v->layout()->count(), 0);
  }
}

// ---- factor maps ----

TEST(ResultatAvance, AcpUnAxeSansPlan) {
  essais::Langue fr(QLocale::French);
  // Each inner list of "correlations" belongs to a variable and holds one value per axis. With a
  // single axis there is no second coordinate, so no map is drawn, but both tables remain.
  auto v = vue(resultat(GenreResultat::acp, R"({
    "axes": [{"valeur_propre": 1.8, "part": 60, "cumul": 60}], "axes_retenus": 1,
    "correlations": [[0.9], [-0.8], [0.3]]})",
                        {"Âge", "Revenu", "Note"}));
  EXPECT_EQ(v->findChild<TmPlanFactoriel*>(), nullptr);
  // The wording speaks of the first two axes even when there is one; the share is then the
  // cumulative share of that axis.
  EXPECT_TRUE(contient(*v, "1 axe retenu ; les deux premiers gardent 60,0 % de l'information."));
  const QList<TmTableau*> t = tableaux(*v);
  ASSERT_EQ(t.size(), 2);
  EXPECT_EQ(titres(*t[0]), (QStringList{"Axe", "Valeur propre", "Part de l'information", "% cumulé"}));
  const std::vector<TmCase> axe = ligne(*t[0], 0);
  EXPECT_EQ(axe[0].texte, QStringLiteral("Axe 1"));
  EXPECT_EQ(axe[1].texte, QStringLiteral("1,800"));
  EXPECT_EQ(axe[2].texte, QStringLiteral("60,0 %"));
  EXPECT_TRUE(axe[3].discret);
  EXPECT_EQ(titres(*t[1]), (QStringList{"Variable", "Axe 1"}));
  EXPECT_TRUE(conditions(*v).isEmpty());  // no "adequation"
  // An axis gathers variables by the size of the correlation, whatever its sign: 0.9 and -0.8 are
  // in, 0.3 is out.
  EXPECT_TRUE(contient(*v, "L'axe 1 réunit : Âge, Revenu."));
}

TEST(ResultatAvance, AcpConditionsEtCorrelationsReperees) {
  essais::Langue fr(QLocale::French);
  // The two values frame the KMO limit: 0.59 is not met, while 0.60 itself is.
  for (const double kmo : {0.59, 0.60}) {
    Json j = Json::parse(R"({
      "axes": [{"valeur_propre": 2.1, "part": 52.5, "cumul": 52.5}, {"valeur_propre": 1.1, "part": 27.5, "cumul": 80}],
      "axes_retenus": 2, "correlations": [[-0.62, 0.1], [0.5, 0.7], [0.2], [0.3, -0.51]],
      "adequation": {"khi2": 45.2, "ddl": 6, "p": 0.0001}})");
    j["adequation"]["kmo"] = kmo;
    auto v = vue({GenreResultat::acp, j, {"Âge", "Revenu", "Court", "Note"}, {}});
    const auto c = conditions(*v);
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c[0].first, kmo >= 0.6);
    EXPECT_EQ(c[0].second, QStringLiteral("Indice KMO = %1 (0,60 au moins pour une ACP).").arg(QString::fromLatin1(kmo >= 0.6 ? "0,60" : "0,59")));
    EXPECT_EQ(c[1], (std::pair<bool, QString>{true, "Test de sphéricité de Bartlett : χ² (6) = 45,20 ; p < 0,001."}));
    // The 80,0 % is the cumulative share of the second axis, 52.5 + 27.5.
    EXPECT_TRUE(contient(*v, "2 axes retenus ; les deux premiers gardent 80,0 % de l'information."));
    auto* plan = v->findChild<TmPlanFactoriel*>();
    ASSERT_NE(plan, nullptr);
    // The short list has no point, only a row with an empty cell.
    EXPECT_EQ(plan->points().size(), 3u);
    // The map's width is capped, so it does not stretch across a wide page.
    EXPECT_LE(plan->maximumWidth(), 440);
    const TmTableau& coord = *tableaux(*v)[1];
    EXPECT_EQ(ligne(coord, 0)[1].texte, QStringLiteral("-0,62"));
    EXPECT_TRUE(ligne(coord, 0)[1].accent);
    // The limit is strict: a correlation of 0.5 is not highlighted, whereas -0.62 and -0.51 pass
    // by absolute value.
    EXPECT_FALSE(ligne(coord, 1)[1].accent);  // 0.5 exactly
    EXPECT_TRUE(ligne(coord, 1)[2].accent);
    EXPECT_EQ(ligne(coord, 2)[2].texte, QString());
    // The sentence follows the same strict limit as the highlighting: « Revenu » is absent from
    // axis 1 with 0.5 but present on axis 2 with 0.7, next to « Note » with -0.51.
    EXPECT_TRUE(contient(*v, "L'axe 1 réunit : Âge. L'axe 2 réunit : Revenu, Note."));
  }
}

TEST(ResultatAvance, AfcDeuxSeriesEtDeuxTables) {
  essais::Langue fr(QLocale::French);
  auto v = vue(resultat(GenreResultat::afc, R"({
    "axes": [{"valeur_propre": 0.2, "part": 70, "cumul": 70}, {"valeur_propre": 0.08, "part": 30, "cumul": 100}],
    "ddl": 4, "khi2": 30.1, "p": 0.00001, "inertie": 0.28,
    "lignes": [{"modalite": 0, "coordonnees": [0.4, 0.1]}, {"modalite": 1, "coordonnees": [-0.3, 0.2]},
               {"modalite": 2, "coordonnees": [0.1]}],
    "colonnes": [{"modalite": 1, "coordonnees": [0.2, -0.3]}, {"modalite": 0, "coordonnees": [-0.5, 0.05]}]})",
                        {"Nord", "Sud", "Est"}, {"Homme", "Femme"}));
  auto* plan = v->findChild<TmPlanFactoriel*>();
  ASSERT_NE(plan, nullptr);
  EXPECT_TRUE(plan->legende());
  int series[2] = {0, 0};
  // The series number is used directly as an index, so it must be 0 or 1.
  for (const TmPointFactoriel& p : plan->points()) ++series[p.serie];
  // Three rows are given, but the third has a single coordinate and so gets no point; both columns
  // have two and are drawn.
  EXPECT_EQ(series[0], 2);
  EXPECT_EQ(series[1], 2);
  const QList<TmTableau*> t = tableaux(*v);
  // The axes table comes first, then one coordinate table for the rows and one for the columns.
  ASSERT_EQ(t.size(), 3);
  EXPECT_EQ(titres(*t[1])[0], QStringLiteral("En ligne"));
  EXPECT_EQ(titres(*t[2])[0], QStringLiteral("En colonne"));
  // The label is looked up by the "modalite" number, not by position: the first column entry has
  // number 1, hence « Femme » although « Homme » is first in the label list.
  EXPECT_EQ(ligne(*t[2], 0)[0].texte, QStringLiteral("Femme"));
  // « Est » keeps its row in the table, with an empty cell for the axis it lacks.
  EXPECT_EQ(ligne(*t[1], 2)[2].texte, QString());
  EXPECT_TRUE(contient(*v, "χ² (4) = 30,10 ; p < 0,001 ; inertie totale = 0,280"));
  EXPECT_TRUE(contient(*v, "Deux modalités proches sur les axes vont souvent ensemble. Les deux premiers axes gardent "
                           "100,0 % de l'information."));
}

TEST(ResultatAvance, AcmSansAxe) {
  essais::Langue en(QLocale::English);
  // The reply has no "axes" key and its one category has no coordinates. Building the view must
  // still work, giving an empty axes table and a coordinate table reduced to its label column.
  auto v = vue(resultat(GenreResultat::acm, R"({"effectif": 50, "modalites": [{"coordonnees": []}]})", {"Zone: North"}));
  EXPECT_EQ(v->findChild<TmPlanFactoriel*>(), nullptr);
  const QList<TmTableau*> t = tableaux(*v);
  ASSERT_EQ(t.size(), 2);
  EXPECT_EQ(t[0]->parametres().nombreLignes, 0);
  EXPECT_EQ(titres(*t[1]), QStringList{"Answer"});
  // The missing share is inserted as an empty text, which leaves two spaces in a row in the
  // expected string.
  EXPECT_TRUE(contient(*v, "n = 50; the first two axes keep  of the information."));
}

// ---- clustering ----

TEST(ResultatAvance, MoyennesEtEcartsDeLaClassification) {
  // The overall mean is weighted by group size: (40 × 2.0 + 60 × 3.0) / 100 = 2.6. A null profile
  // adds nothing to the sum but its group still counts in the divisor, so 60 × 3.0 / 100 = 1.8.
  // With no people at all the mean is 0.
  const struct {
    std::vector<double> effectifs;
    const char* profils;
    double moyenne;
    // Whether each group's mean stands out. The absolute gap does not decide alone: 1.0 stands out
    // from 0.2, a gap of 0.8, but not from an overall mean of 0, a gap of 1.0. A null value does
    // not stand out.
    bool ressort1, ressort2;
  } cas[] = {
      {{40, 60}, "[[2.0], [3.0]]", 2.6, false, false},
      {{40, 60}, "[[1.0], [3.0]]", 2.2, true, true},
      {{40, 60}, "[[-1.0], [1.0]]", 0.2, true, true},
      {{50, 50}, "[[-1.0], [1.0]]", 0.0, false, false},
      {{40, 60}, "[[null], [3.0]]", 1.8, false, true},
      {{0, 0}, "[[1.0], [3.0]]", 0.0, false, false},
  };
  for (const auto& c : cas) {
    const Json profils = Json::parse(c.profils);
    // The last argument is the number of variables, and one mean comes back for each. Profiles are
    // indexed by group first, then by variable.
    const std::vector<double> m = resultat_avance::moyennesEnsemble(c.effectifs, profils, 1);
    ASSERT_EQ(m.size(), 1u);
    // A tolerance is needed because weighted sums such as 2.6 and 2.2 are not exact in binary
    // floating point.
    EXPECT_NEAR(m[0], c.moyenne, 1e-12) << c.profils;
    const auto valeur = [&](int g) {
      return profils[g][0].is_number() ? std::optional(profils[g][0].get<double>()) : std::nullopt;
    };
    EXPECT_EQ(resultat_avance::ressort(valeur(0), m[0]), c.ressort1) << c.profils;
    EXPECT_EQ(resultat_avance::ressort(valeur(1), m[0]), c.ressort2) << c.profils;
  }
}

TEST(ResultatAvance, ClassificationTablesPhrasesEtAction) {
  essais::Langue fr(QLocale::French);
  // Declared before the view, since the action given to it refers to this counter and must not
  // outlive it.
  int ajouts = 0;
  auto v = vue(resultat(GenreResultat::classification, R"({
    "effectifs": [40, 60], "profils": [[1.0, 2.0], [3.0, 3.0]], "methode": "cah", "part_inter": 41.5,
    "silhouette": 0.31})",
                        {"Âge", "Note"}),
               false, [&] { ++ajouts; });
  EXPECT_TRUE(contient(*v, "Classification hiérarchique (Ward)"));
  EXPECT_TRUE(contient(*v, "2 groupes ; n = 100"));
  EXPECT_TRUE(contient(*v, "Les groupes expliquent 41,5 % des écarts entre les personnes."));
  EXPECT_EQ(conditions(*v),
            (QList<std::pair<bool, QString>>{{true, "Silhouette moyenne = 0,31 : groupes assez séparés."}}));
  const QList<TmTableau*> t = tableaux(*v);
  ASSERT_EQ(t.size(), 2);
  EXPECT_EQ(ligne(*t[0], 1)[0].texte, QStringLiteral("Groupe 2"));
  EXPECT_EQ(ligne(*t[0], 1)[1].texte, QStringLiteral("60"));
  EXPECT_EQ(ligne(*t[0], 1)[2].texte, QStringLiteral("60,0 %"));
  // The table turns the profiles round: the reply has one list per group, while the table has one
  // row per variable and one column per group, followed by the overall mean.
  EXPECT_EQ(titres(*t[1]), (QStringList{"Moyenne", "Groupe 1", "Groupe 2", "Ensemble"}));
  const std::vector<TmCase> age = ligne(*t[1], 0);
  EXPECT_EQ(age[1].texte, QStringLiteral("1,0"));
  EXPECT_TRUE(age[1].accent);
  EXPECT_TRUE(age[2].accent);
  // (40 × 1.0 + 60 × 3.0) / 100 = 2.2. Both groups are far enough from it to be highlighted, the
  // overall column being muted instead.
  EXPECT_EQ(age[3].texte, QStringLiteral("2,2"));
  EXPECT_TRUE(age[3].discret);
  EXPECT_FALSE(ligne(*t[1], 1)[1].accent);  // 2.0 against 2.6
  // « Note » is absent because 2.0 and 3.0 are too close to its overall mean of 2.6. The direction
  // comes from comparing with that mean: 1.0 is below 2.2, 3.0 above.
  EXPECT_TRUE(contient(*v, "Groupe 1 : Âge plus bas. Groupe 2 : Âge plus élevé."));
  ASSERT_NE(v->boutonAjouter(), nullptr);
  v->boutonAjouter()->click();
  // click() emits the signal before returning, so the counter can be read without running an event
  // loop.
  EXPECT_EQ(ajouts, 1);

  // Without the action there is no button; k-means, no silhouette.
  auto sans = vue(resultat(GenreResultat::classification, R"({"effectifs": [5], "profils": [[1]]})", {"Âge"}));
  EXPECT_EQ(sans->boutonAjouter(), nullptr);
  EXPECT_EQ(sans->findChild<TmBouton*>(), nullptr);
  // A reply without "methode" is described as k-means.
  EXPECT_TRUE(contient(*sans, "K-moyennes"));
  EXPECT_TRUE(conditions(*sans).isEmpty());
}

TEST(ResultatAvance, Silhouette) {
  // The values test both limits, each included in the better class: 0.25 is the first to be met,
  // and 0.5 the first to be called well separated. Below 0.25 the condition is shown as not met.
  const struct {
    QLocale::Language langue;
    double s;
    bool remplie;
    const char* texte;
  } cas[] = {
      {QLocale::French, 0.2, false, "Silhouette moyenne = 0,20 : groupes peu séparés."},
      {QLocale::French, 0.25, true, "Silhouette moyenne = 0,25 : groupes assez séparés."},
      {QLocale::French, 0.5, true, "Silhouette moyenne = 0,50 : groupes bien séparés."},
      {QLocale::English, 0.2, false, "Mean silhouette = 0.20: poorly separated groups."},
      {QLocale::English, 0.5, true, "Mean silhouette = 0.50: well separated groups."},
  };
  for (const auto& c : cas) {
    essais::Langue l(c.langue);
    Json j = Json::parse(R"({"effectifs": [3, 4], "profils": [[1], [2]]})");
    j["silhouette"] = c.s;
    auto v = vue({GenreResultat::classification, j, {"x"}, {}});
    EXPECT_EQ(conditions(*v), (QList<std::pair<bool, QString>>{{c.remplie, c.texte}})) << c.s;
  }
}

TEST(ResultatAvance, EnCompactLaPhraseDAbord) {
  essais::Langue fr(QLocale::French);
  // The VIF list is filled so that the view also has a condition to place; the sentence must still
  // be the first item of the layout.
  auto v = vue(regression("[1.2]"), true);
  auto* premier = v->layout()->itemAt(0)->widget();
  EXPECT_NE(qobject_cast<Phrase*>(premier), nullptr);
}

// ---- rendering ----

struct Exemple {
  // Becomes part of the image's file name, so two examples must not share a name or one image
  // would overwrite the other.
  const char* nom;
  Resultat resultat;
};

// Replies complete enough to fill the drawing of each kind listed: met and unmet conditions,
// effects with and without highlighting, maps with points on both sides of the axes. Labels stay
// in French in both languages, as they stand for the survey's own data.
std::vector<Exemple> exemples() {
  return {
      {"regression", regression("[1.4, 6.2, null]")},
      {"logistique", resultat(GenreResultat::regressionLogistique, R"({
        "coefficients": [{"constante": true, "p": 0.2}, {"estimation": 0.7, "p": 0.003}, {"estimation": 0.1, "p": 0.3}],
        "rapports_cotes": [{"valeur": 0.4}, {"valeur": 2.01, "intervalle": [1.2, 3.4]}, {"valeur": 1.1, "intervalle": [0.9, 1.3]}],
        "pseudo_r2": 0.18, "effectif": 120, "aic": 140.26, "bon_classement": 0.725, "evenements_par_variable": 9.5})",
                                             {"Âge", "Revenu"}, {"Oui"})},
      {"apparies", resultat(GenreResultat::apparies,
                            R"({"test": {"methode": "wilcoxon_signe", "statistique": 12, "p": 0.03, "effet": {"valeur": 0.45}},
                                "moyennes": [3.2, 3.9]})",
                            {"Avant", "Après"})},
      {"acp", resultat(GenreResultat::acp, R"({
        "axes": [{"valeur_propre": 2.1, "part": 52.5, "cumul": 52.5}, {"valeur_propre": 1.1, "part": 27.5, "cumul": 80},
                 {"valeur_propre": 0.8, "part": 20, "cumul": 100}],
        "axes_retenus": 2, "correlations": [[-0.62, 0.4, 0.1], [0.5, 0.7, 0.2], [0.8, -0.3, 0.1], [0.3, -0.81, 0]],
        "adequation": {"kmo": 0.59, "khi2": 45.2, "ddl": 6, "p": 0.0001}})",
                       {"Âge", "Revenu", "Ancienneté", "Satisfaction"})},
      {"afc", resultat(GenreResultat::afc, R"({
        "axes": [{"valeur_propre": 0.2, "part": 70, "cumul": 70}, {"valeur_propre": 0.08, "part": 30, "cumul": 100}],
        "ddl": 2, "khi2": 30.1, "p": 0.00001, "inertie": 0.28,
        "lignes": [{"modalite": 0, "coordonnees": [0.4, 0.1]}, {"modalite": 1, "coordonnees": [-0.3, 0.2]},
                   {"modalite": 2, "coordonnees": [0.1, -0.25]}],
        "colonnes": [{"modalite": 0, "coordonnees": [0.2, -0.3]}, {"modalite": 1, "coordonnees": [-0.5, 0.05]}]})",
                       {"Nord", "Sud", "Est"}, {"Homme", "Femme"})},
      {"classification", resultat(GenreResultat::classification, R"({
        "effectifs": [40, 60], "profils": [[1.0, 2.0, 30], [3.0, 3.0, 45]], "methode": "cah", "part_inter": 41.5,
        "silhouette": 0.31})",
                                  {"Âge", "Note", "Revenu"})},
  };
}

class RenduAvance : public ::testing::TestWithParam<essais::Variante> {};

TEST_P(RenduAvance, ChaqueGenreEnPng) {
  const essais::Variante v = GetParam();
  // The macro must expand to a string literal, since it is joined to the subfolder at compile
  // time.
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/analyse-avance");
  // Creates missing parent folders too and accepts an existing one, so the variants can share the
  // folder.
  QDir().mkpath(dossier);
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l10n(langue);
    for (const Exemple& e : exemples()) {
      QWidget page;
      auto* lv = new QVBoxLayout(&page);
      lv->setContentsMargins(24, 24, 24, 24);
      // An action that does nothing is still passed, because without one the classification would
      // be drawn without its button. The layout gives the view to the page, which deletes it.
      auto* avance = new ResultatAvance(e.resultat, v.compact, [] {}, QStringLiteral("Satisfaction"));
      lv->addWidget(avance);
      const QImage image = essais::rendreVariante(&page, v);
      // Example, variant and language together keep the names distinct across the loops. Passing
      // the arguments in one call keeps a percent sign in one of them from being taken for a later
      // placeholder.
      const QString chemin = QStringLiteral("%1/%2-%3-%4.png")
                                 .arg(dossier, e.nom, v.nom, langue == QLocale::French ? "fr" : "en");
      ASSERT_TRUE(image.save(chemin)) << chemin.toStdString();
      // The picture is not compared with a reference: the test checks that it was saved and is
      // tall enough to hold more than the margins.
      EXPECT_GT(image.height(), 200);
    }
  }
}

// Each variant becomes a test of its own, named by nomVariante, so a failure in one look does not
// stop the others.
INSTANTIATE_TEST_SUITE_P(Themes, RenduAvance, essais::variantesRendu(1080), essais::nomVariante);

}  // namespace
}  // namespace tessamuro
