// Analysis texts in both languages: numbers, percentages and p-values with
// their edges, strength words at their borders, names by code, test lines and
// engine error sentences.
#include "moteur/analyse_textes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessamuro {
namespace {

using namespace analyse_textes;

// These helpers sit in the unnamed namespace, so the functions of the same name in the messages
// tests do not clash with them at link time.
const AppLocalizations& fr() { return app_localizations::lookupAppLocalizations(QLocale(QLocale::French)); }
const AppLocalizations& en() { return app_localizations::lookupAppLocalizations(QLocale(QLocale::English)); }

// Inside this namespace the constant hides the C library function nan, so the rows below can pass
// it as a plain value.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// Stands for a value the engine did not give. It is kept apart from nan because ecrireP treats the
// two differently: nothing at all for this one, "p = " for the other.
const std::optional<double> aucun;

// French groups digits with a narrow no-break space.
const QString fine = QString(QChar(0x202F));

// The expected texts come before the call, so that each row reads as result, then how to get it.
// Any further argument is fixed inside the lambda; just the language is left open.
struct CasTexte {
  QString francais;
  QString anglais;
  std::function<QString(const AppLocalizations&)> ecrire;
};

// Rows have no name here, so a failure gives the index, counted from 0 in the order of the list.
// The checks do not stop at the first failure, and each row is run in both languages.
void verifier(const std::vector<CasTexte>& cas) {
  for (std::size_t i = 0; i < cas.size(); ++i) {
    EXPECT_EQ(cas[i].ecrire(fr()), cas[i].francais) << "case " << i;
    EXPECT_EQ(cas[i].ecrire(en()), cas[i].anglais) << "case " << i;
  }
}

TEST(AnalyseTextes, Numbers) {
  verifier({
      {"2,50", "2.50", [](auto& m) { return nb(m, 2.5); }},
      {"1" + fine + "235", "1,235", [](auto& m) { return nb(m, 1234.5, 0); }},
      {"0,00", "0.00", [](auto& m) { return nb(m, 0.0049); }},
      {"0,00", "0.00", [](auto& m) { return nb(m, -0.0049); }},
      {"0,00", "0.00", [](auto& m) { return nb(m, -0.0); }},
      {"-0,01", "-0.01", [](auto& m) { return nb(m, -0.006); }},
      {"-1" + fine + "234,568", "-1,234.568", [](auto& m) { return nb(m, -1234.5678, 3); }},
      {"", "", [](auto& m) { return nb(m, nan); }},
      {"", "", [](auto& m) { return nb(m, inf); }},
      {"", "", [](auto& m) { return nb(m, -inf); }},
      {"", "", [](auto& m) { return nb(m, aucun); }},
      {"3", "3", [](auto& m) { return entier(m, 3.0); }},
      {"3,0", "3.0", [](auto& m) { return entier(m, 3.04); }},
      {"12,3", "12.3", [](auto& m) { return entier(m, 12.34); }},
      {"37,6", "37.6", [](auto& m) { return entier(m, 37.6); }},
      {"100" + fine + "000", "100,000", [](auto& m) { return entier(m, 100000.0); }},
      {"", "", [](auto& m) { return entier(m, nan); }},
      {"", "", [](auto& m) { return entier(m, aucun); }},
      {"0,0 %", "0.0%", [](auto& m) { return pct(m, 0.0); }},
      {"12,5 %", "12.5%", [](auto& m) { return pct(m, 12.5); }},
      {"100,0 %", "100.0%", [](auto& m) { return pct(m, 100.0); }},
      {"", "", [](auto& m) { return pct(m, inf); }},
      {"", "", [](auto& m) { return pct(m, aucun); }},
  });
}

// The limit is tested on the value before rounding: 0.000999 would round to 0.001, yet it is
// written "p < 0.001", while 0.001 itself gets the equals sign. Negative infinity must not count
// as a small p; like nan it leaves "p = " without a number.
TEST(AnalyseTextes, PValues) {
  verifier({
      {"p = 0,001", "p = 0.001", [](auto& m) { return ecrireP(m, 0.001); }},
      {"p < 0,001", "p < 0.001", [](auto& m) { return ecrireP(m, 0.000999); }},
      {"p < 0,001", "p < 0.001", [](auto& m) { return ecrireP(m, 0.0004); }},
      {"p < 0,001", "p < 0.001", [](auto& m) { return ecrireP(m, 0.0); }},
      {"p = 0,043", "p = 0.043", [](auto& m) { return ecrireP(m, 0.0432); }},
      {"p = 1,000", "p = 1.000", [](auto& m) { return ecrireP(m, 1.0); }},
      {"p = ", "p = ", [](auto& m) { return ecrireP(m, nan); }},
      {"p = ", "p = ", [](auto& m) { return ecrireP(m, -inf); }},
      {"", "", [](auto& m) { return ecrireP(m, aucun); }},
  });
}

// For "fisher" the p comes from the nested object, so 0.5 wins over the outer 0.02. When that
// object is missing or is not an object, the answer is no value, and the outer p is not used in
// its place, since it would be shown under the wrong test's name. Other methods read the outer p
// even if a nested one exists.
TEST(AnalyseTextes, POfTheTest) {
  const std::pair<const char*, std::optional<double>> cas[] = {
      {R"({"methode":"khi2","p":0.02,"fisher":{"p":0.5}})", 0.02},
      {R"({"methode":"fisher","p":0.02,"fisher":{"p":0.5}})", 0.5},
      {R"({"methode":"fisher","p":0.02})", std::nullopt},
      {R"({"methode":"fisher","p":0.02,"fisher":3})", std::nullopt},
      {R"({"methode":"student"})", std::nullopt},
      {R"({"methode":"anova","p":1})", 1.0},
  };
  // Optionals are compared whole, so an absent p matches nullopt and differs from a p of 0.
  for (const auto& [test, p] : cas) EXPECT_EQ(pDuTest(Json::parse(test)), p) << test;
}

// The sign is ignored, and a border belongs to the stronger word: 0.0999 is "very weak" but 0.1 is
// "weak", and 0.5 is already "strong".
TEST(AnalyseTextes, StrengthWords) {
  verifier({
      {"très faible", "very weak", [](auto& m) { return force(m, 0.0999); }},
      {"faible", "weak", [](auto& m) { return force(m, 0.1); }},
      {"faible", "weak", [](auto& m) { return force(m, -0.29); }},
      {"moyen", "moderate", [](auto& m) { return force(m, -0.35); }},
      {"fort", "strong", [](auto& m) { return force(m, 0.5); }},
      {"fort", "strong", [](auto& m) { return force(m, -1.0); }},
  });
}

// Codes are matched exactly, case included: "Spearman" with a capital falls through to Pearson's
// r, and an empty test code gives the chi-square name. An unknown code therefore yields a
// plausible name and no error, so a new engine code needs its own entry in these functions.
TEST(AnalyseTextes, NamesByCode) {
  // The rows that use this lambda capture it by reference; that holds because verifier runs them
  // all before this test returns.
  const auto code = [](const char* c) { return QString::fromUtf8(c); };
  verifier({
      {"rho de Spearman", "Spearman's rho", [&](auto& m) { return nomCoefficient(m, code("spearman")); }},
      {"tau de Kendall", "Kendall's tau", [&](auto& m) { return nomCoefficient(m, code("kendall")); }},
      {"r de Pearson", "Pearson's r", [&](auto& m) { return nomCoefficient(m, code("Spearman")); }},
      {"Test exact de Fisher", "Fisher's exact test", [&](auto& m) { return nomTest(m, code("fisher")); }},
      {"Test t de Welch", "Welch's t-test", [&](auto& m) { return nomTest(m, code("welch")); }},
      {"ANOVA de Welch", "Welch's ANOVA", [&](auto& m) { return nomTest(m, code("anova_welch")); }},
      {"Test de Kruskal-Wallis", "Kruskal-Wallis test", [&](auto& m) { return nomTest(m, code("kruskal_wallis")); }},
      {"Khi-deux d'indépendance", "Chi-square test of independence", [&](auto& m) { return nomTest(m, code("khi2")); }},
      {"Khi-deux d'indépendance", "Chi-square test of independence", [&](auto& m) { return nomTest(m, code("")); }},
      {"Test t apparié", "Paired t-test", [&](auto& m) { return nomTestApparie(m, code("t_apparie")); }},
      {"Test de Wilcoxon signé", "Wilcoxon signed-rank test",
       [&](auto& m) { return nomTestApparie(m, code("wilcoxon_signe")); }},
      {"Test de McNemar", "McNemar test", [&](auto& m) { return nomTestApparie(m, code("mcnemar")); }},
      {"Q de Cochran", "Cochran's Q", [&](auto& m) { return nomTestApparie(m, code("cochran")); }},
      {"Comparaisons deux à deux (Dunn, correction de Holm)", "Pairwise comparisons (Dunn, Holm correction)",
       [&](auto& m) { return nomPaires(m, code("dunn_holm")); }},
      {"Comparaisons deux à deux (Tukey)", "Pairwise comparisons (Tukey)",
       [&](auto& m) { return nomPaires(m, code("tukey")); }},
      {"Tri à plat", "Frequencies", [](auto& m) { return nomAnalyse(m, Analyse::tri); }},
      {"Mesures répétées", "Repeated measures", [](auto& m) { return nomAnalyse(m, Analyse::apparies); }},
      {"Au moins deux variables : des nombres (ACP) ou des questions à modalités (AFC, ACM).",
       "At least two variables: numbers (PCA) or categorical questions (CA, MCA).",
       [](auto& m) { return aideAnalyse(m, Analyse::resumer); }},
  });
}

TEST(AnalyseTextes, TestLines) {
  // The inner lambda copies test and n, because it runs after ligne has returned and references to
  // these parameters would then dangle. The pointer itself stays good as it points to a string
  // literal.
  const auto ligne = [](const char* test, std::optional<double> n = std::nullopt) {
    return [=](const AppLocalizations& m) { return ligneTest(m, Json::parse(test), n); };
  };
  // A missing value leaves a gap after its label instead of dropping the label, as in "n = " when
  // no count is passed. A null "effet" and an absent one read alike. Fisher's row shows the nested
  // p, 0.0002, and not the outer 0.2. Degrees of freedom follow entier's rule: 38 stays whole,
  // 37.6 keeps a decimal. An empty object takes the F form, with the p part wholly empty between
  // its separators.
  verifier({
      {"χ² (2, n = 250) = 7,82 ; p = 0,020 ; V de Cramér = 0,13",
       "χ² (2, n = 250) = 7.82; p = 0.020; Cramér's V = 0.13",
       ligne(R"({"methode":"khi2","ddl":2,"statistique":7.816,"p":0.02,"v_cramer":0.134})", 250.0)},
      {"χ² (2, n = ) = 7,82 ; p = 0,020 ; V de Cramér = 0,13", "χ² (2, n = ) = 7.82; p = 0.020; Cramér's V = 0.13",
       ligne(R"({"methode":"khi2","ddl":2,"statistique":7.816,"p":0.02,"v_cramer":0.134})")},
      {"Test exact de Fisher : p < 0,001 ; V de Cramér = 0,41", "Fisher's exact test: p < 0.001; Cramér's V = 0.41",
       ligne(R"({"methode":"fisher","p":0.2,"fisher":{"p":0.0002},"v_cramer":0.41})")},
      {"t (37,6) = -2,10 ; p = 0,042 ; d de Cohen = 0,66", "t (37.6) = -2.10; p = 0.042; Cohen's d = 0.66",
       ligne(R"({"methode":"welch","ddl":37.6,"statistique":-2.1,"p":0.0421,"effet":{"valeur":0.66}})")},
      {"t (38) = 2,10 ; p = 0,042 ; d de Cohen = ", "t (38) = 2.10; p = 0.042; Cohen's d = ",
       ligne(R"({"methode":"student","ddl":38,"statistique":2.1,"p":0.0421})")},
      {"U = 1" + fine + "234 ; p = 0,300 ; corrélation de rangs = 0,12",
       "U = 1,234; p = 0.300; rank correlation = 0.12",
       ligne(R"({"methode":"mann_whitney","statistique":1234,"p":0.3,"effet":{"valeur":0.12}})")},
      {"H (2) = 9,40 ; p = 0,009 ; epsilon carré = 0,05", "H (2) = 9.40; p = 0.009; epsilon squared = 0.05",
       ligne(R"({"methode":"kruskal_wallis","ddl":2,"statistique":9.4,"p":0.0091,"effet":{"valeur":0.05}})")},
      {"F (2, 57) = 4,12 ; p = 0,021 ; êta carré = 0,13", "F (2, 57) = 4.12; p = 0.021; eta squared = 0.13",
       ligne(R"({"methode":"anova","ddl":2,"ddl2":57,"statistique":4.123,"p":0.0213,"effet":{"valeur":0.126}})")},
      {"F (2, 30,4) = 4,12 ; p = 0,021 ; êta carré = ", "F (2, 30.4) = 4.12; p = 0.021; eta squared = ",
       ligne(R"({"methode":"anova_welch","ddl":2,"ddl2":30.4,"statistique":4.123,"p":0.0213,"effet":null})")},
      {"F (, ) =  ;  ; êta carré = ", "F (, ) = ; ; eta squared = ", ligne("{}")},
  });
}

// A code outside the known ones gets the general "calculation failed" sentence, and so does a
// known one in the wrong case, as "Donnees_vides" shows. Two codes, calcul_impossible and
// valeur_non_finie, share one sentence on purpose, so the text cannot be used to tell them apart.
TEST(AnalyseTextes, EngineErrorSentences) {
  const std::tuple<const char*, const char*, const char*> cas[] = {
      {"donnees_vides", "Aucune réponse à analyser pour ces variables.", "No responses to analyse for these variables."},
      {"effectif_insuffisant", "Trop peu de réponses pour ce calcul.", "Too few responses for this calculation."},
      {"calcul_impossible", "Ce calcul n'est pas possible avec ces variables : leurs valeurs ne varient pas assez.",
       "This calculation is not possible with these variables: their values do not vary enough."},
      {"valeur_non_finie", "Ce calcul n'est pas possible avec ces variables : leurs valeurs ne varient pas assez.",
       "This calculation is not possible with these variables: their values do not vary enough."},
      {"melange",
       "Des nombres et des questions à modalités ne se résument pas ensemble. Choisissez soit des nombres et des "
       "échelles, soit des questions à modalités.",
       "Numbers and questions with categories cannot be summarised together. Choose either numbers and scales, or "
       "questions with categories."},
      {"reponse_deux_modalites",
       "La variable à expliquer doit être un nombre, ou n'avoir que deux modalités. Regroupez ses modalités pour n'en "
       "garder que deux.",
       "The variable to explain must be a number, or have only two categories. Group its categories to keep only two."},
      {"melange_apparies",
       "Des oui/non et des nombres ne se comparent pas ensemble. Choisissez soit des nombres et des échelles, soit des "
       "questions oui/non.",
       "Yes/no questions and numbers cannot be compared together. Choose either numbers and scales, or yes/no "
       "questions."},
      {"requete_invalide", "Le calcul a échoué. Réessayez avec d'autres variables.",
       "The calculation failed. Try other variables."},
      {"interne", "Le calcul a échoué. Réessayez avec d'autres variables.", "The calculation failed. Try other variables."},
      {"Donnees_vides", "Le calcul a échoué. Réessayez avec d'autres variables.",
       "The calculation failed. Try other variables."},
  };
  // The code is printed on failure because several rows expect the same sentence, which alone
  // would not show the row at fault.
  for (const auto& [code, francais, anglais] : cas) {
    EXPECT_EQ(messageMoteur(fr(), QString::fromUtf8(code)), QString::fromUtf8(francais)) << code;
    EXPECT_EQ(messageMoteur(en(), QString::fromUtf8(code)), QString::fromUtf8(anglais)) << code;
  }
}

}  // namespace
}  // namespace tessamuro
