// End to end over a survey made by R: its answers imported into a project
// file, read back as the data table, analysed by the engine library beside
// the program, and every figure equal to R's within 1e-9 (non-response codes,
// missing answers, and a 0-10 scale held as text codes on the way).
#include "moteur/atelier.h"

#include "projet/fichier_projet.h"
#include "enquete_r_projet.h"
#include "references/enquete_r.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace tessamuro {
namespace {

::testing::AssertionResult egalR(double obtenu, double attendu) {
  // The tolerance is relative above 1 and absolute below: an expected 5000 allows a gap of 5e-6,
  // an expected 0.02 allows 1e-9. A NaN makes the comparison false, so it ends up in the failure
  // branch.
  if (std::fabs(obtenu - attendu) <= 1e-9 * std::max(1.0, std::fabs(attendu))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << obtenu << " where R gives " << attendu;
}

// Figures are held as lists under a name, even single ones, hence the [0] in the tests. The order
// inside a list is fixed by position, so each test must index it the same way.
const std::vector<double>& r(const char* nom) { return references_r::enquete.at(nom); }

// Follows the keys down from the object and reads the number at the end.
double nombre(const Json& objet, std::initializer_list<std::string_view> chemin) {
  const Json* v = &objet;
  for (const std::string_view cle : chemin) v = json_souple::valeur(*v, cle);
  // A missing or non-numeric figure becomes NaN, which egalR reports as a mismatch, so a test need
  // not check for the key first.
  return v && v->is_number() ? v->get<double>() : std::nan("");
}

// The tests share one imported table and only read it, so their order does not matter.
class EnqueteR : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the import is not repeated for each test.
  static void SetUpTestSuite() {
    dossier_ = new QTemporaryDir;
    const QString chemin = dossier_->filePath(QStringLiteral("enquete.tessamuro"));
    essais::creerProjetEnquete(chemin);
    // The table is read while the project is open inside the callback, and kept on the heap so
    // that it outlives it. The project file has to be written first, by the line above.
    FichierProjet::avec(chemin, [](FichierProjet& f) { tableau_ = new Tableau(Tableau::lire(f)); });
  }
  static void TearDownTestSuite() {
    delete tableau_;
    // Destroying the QTemporaryDir also removes the directory and the project file in it.
    delete dossier_;
  }

  static const Variable& trouver(const Tableau& t, const char* nom) {
    for (const Variable& v : t.variables())
      if (v.nom == QLatin1String(nom)) return v;
    // A misspelt variable name throws and ends the test at once.
    throw std::out_of_range(nom);
  }
  const Variable& v(const char* nom) const { return trouver(*tableau_, nom); }
  // A new workshop for each call, over the shared table. It dereferences the native engine, which
  // must therefore have been loaded.
  Atelier atelier() const { return Atelier(*Moteur::natif(), *tableau_); }

  static inline QTemporaryDir* dossier_ = nullptr;
  static inline Tableau* tableau_ = nullptr;
};

TEST_F(EnqueteR, TheTableHoldsTheSurvey) {
  ASSERT_NE(Moteur::natif(), nullptr);
  EXPECT_EQ(tableau_->lignes().size(), 240u);
  // This measure is what leads correler to spearman for the same variable in PearsonAndSpearman.
  EXPECT_EQ(tableau_->mesure(v("recommandation")), QStringLiteral("ordinale"));
}

TEST_F(EnqueteR, Frequencies) {
  const Resultat tri = atelier().decrire(v("zone"));
  // The figures below are paired with R's by index alone, so the order of the categories is
  // checked first.
  EXPECT_EQ(tri.libelles, (QStringList{"Nord", "Sud", "Est"}));
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(egalR(tri.liste("effectifs")[i].get<double>(), r("tri.effectifs")[i]));
    EXPECT_TRUE(egalR(tri.liste("pourcentages")[i].get<double>(), r("tri.pourcentages")[i]));
  }
  EXPECT_TRUE(egalR(*tri.nombre("manquants"), r("tri.manquants")[0]));
}

TEST_F(EnqueteR, CrossTable) {
  const Resultat croise = atelier().croiser(v("zone"), v("sexe"));
  const Json& effectifs = croise.liste("effectifs");
  // R's counts are a flat list, row after row with two columns: Est with the second category is i
  // = 2, j = 1, thus element 5.
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 2; ++j) EXPECT_TRUE(egalR(effectifs[i][j].get<double>(), r("croise.effectifs")[i * 2 + j]));
  const Json& test = *croise.objet("test");
  EXPECT_EQ(test["methode"], "khi2");
  EXPECT_TRUE(egalR(nombre(test, {"statistique"}), r("croise.khi2")[0]));
  EXPECT_TRUE(egalR(nombre(test, {"ddl"}), r("croise.ddl")[0]));
  EXPECT_TRUE(egalR(nombre(test, {"p"}), r("croise.p")[0]));
  EXPECT_TRUE(egalR(nombre(test, {"v_cramer"}), r("croise.v")[0]));
}

TEST_F(EnqueteR, MeansAndTTest) {
  const Resultat moyennes = atelier().comparer(v("age"), v("sexe"));
  for (std::size_t g = 0; g < 2; ++g)
    EXPECT_TRUE(egalR(nombre(moyennes.liste("groupes")[g], {"moyenne"}), r("moyennes.moyennes")[g]));
  const Json& test = *moyennes.objet("test");
  const std::string methode = test["methode"].get<std::string>();
  // The engine chooses between the two tests, and the reference follows its choice. Another method
  // would have no matching figures, so the test stops here.
  ASSERT_TRUE(methode == "student" || methode == "welch") << methode;
  // Both lists hold the statistic, the degrees of freedom and the p-value, in that order.
  const std::vector<double>& attendu = r(methode == "student" ? "moyennes.student" : "moyennes.welch");
  EXPECT_TRUE(egalR(nombre(test, {"statistique"}), attendu[0]));
  EXPECT_TRUE(egalR(nombre(test, {"ddl"}), attendu[1]));
  EXPECT_TRUE(egalR(nombre(test, {"p"}), attendu[2]));
}

TEST_F(EnqueteR, PearsonAndSpearman) {
  const std::tuple<const char*, const char*, const char*, const char*> cas[] = {
      {"age", "revenu", "pearson", "pearson"},
      // The text codes of the ordinal scale: 0 to 10, not their positions.
      {"recommandation", "revenu", "spearman", "spearman"},
  };
  for (const auto& [x, y, methode, reference] : cas) {
    // No method is given, so the expected one also checks the choice made from the measures of the
    // two variables.
    const Resultat c = atelier().correler({v(x), v(y)}, std::nullopt);
    EXPECT_EQ(c.contenu["methode"], methode);
    // Two variables give a 2 by 2 matrix; [0][1] is the coefficient between them, the diagonal
    // being each with itself.
    EXPECT_TRUE(egalR(c.liste("coefficients")[0][1].get<double>(), r(reference)[0])) << x;
    EXPECT_TRUE(egalR(c.liste("p")[0][1].get<double>(), r(reference)[1])) << x;
    EXPECT_TRUE(egalR(*c.nombre("effectif"), r(reference)[2])) << x;
  }
}

TEST_F(EnqueteR, CronbachAlpha) {
  const Resultat f = atelier().fiabilite({v("item1"), v("item2"), v("item3"), v("item4")});
  EXPECT_TRUE(egalR(*f.nombre("alpha"), r("alpha")[0]));
  EXPECT_TRUE(egalR(*f.nombre("effectif"), r("alpha")[1]));
}

TEST_F(EnqueteR, RegressionsWithANominalRegressor) {
  const Resultat lineaire = atelier().regression(v("revenu"), {v("age"), v("zone")});
  // Zone has three categories but gives two columns, since Nord serves as the reference.
  EXPECT_EQ(lineaire.libelles, (QStringList{"age", "zone : Sud", "zone : Est"}));
  const Json& coefficients = lineaire.liste("coefficients");
  // One more than the three labels, for the intercept. The assertion protects the indexing in the
  // loop.
  ASSERT_EQ(coefficients.size(), 4u);
  for (std::size_t j = 0; j < 4; ++j) {
    EXPECT_TRUE(egalR(nombre(coefficients[j], {"estimation"}), r("lineaire.estimations")[j])) << j;
    EXPECT_TRUE(egalR(nombre(coefficients[j], {"p"}), r("lineaire.p")[j])) << j;
  }
  // This reference list gathers four different figures: R², adjusted R², F and the number of rows
  // used.
  EXPECT_TRUE(egalR(*lineaire.nombre("r2"), r("lineaire.r2")[0]));
  EXPECT_TRUE(egalR(*lineaire.nombre("r2_ajuste"), r("lineaire.r2")[1]));
  EXPECT_TRUE(egalR(*lineaire.nombre("f"), r("lineaire.r2")[2]));
  EXPECT_TRUE(egalR(*lineaire.nombre("effectif"), r("lineaire.r2")[3]));

  const Resultat logistique = atelier().regression(v("satisfait"), {v("age"), v("zone")});
  // The second label list names the category whose probability is modelled, which tells the
  // logistic result from the linear one.
  EXPECT_EQ(logistique.libelles2, QStringList{"Oui"});
  const Json& logit = logistique.liste("coefficients");
  ASSERT_EQ(logit.size(), 4u);
  for (std::size_t j = 0; j < 4; ++j) {
    EXPECT_TRUE(egalR(nombre(logit[j], {"estimation"}), r("logistique.estimations")[j])) << j;
    EXPECT_TRUE(egalR(nombre(logit[j], {"p"}), r("logistique.p")[j])) << j;
  }
  EXPECT_TRUE(egalR(*logistique.nombre("pseudo_r2"), r("logistique.ajustement")[0]));
  EXPECT_TRUE(egalR(*logistique.nombre("aic"), r("logistique.ajustement")[1]));
  EXPECT_TRUE(egalR(*logistique.nombre("effectif"), r("logistique.ajustement")[2]));
}

TEST_F(EnqueteR, NetPromoterScore) {
  const ResultatIndicateur nps = atelier().indicateur(Indicateur::nps, v("recommandation"), {}, nullptr, {});
  const Json& e = nps.ensemble();
  // The order is promoters, detractors, passives, total, score: passives come third, not between
  // the other two.
  const std::vector<double>& attendu = r("nps");
  EXPECT_TRUE(egalR(nombre(e, {"promoteurs"}), attendu[0]));
  EXPECT_TRUE(egalR(nombre(e, {"detracteurs"}), attendu[1]));
  EXPECT_TRUE(egalR(nombre(e, {"passifs"}), attendu[2]));
  EXPECT_TRUE(egalR(nombre(e, {"total"}), attendu[3]));
  EXPECT_TRUE(egalR(nombre(e, {"score"}), attendu[4]));
}

}  // namespace
}  // namespace tessamuro
