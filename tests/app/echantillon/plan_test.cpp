// Reading the sampling plan stored in a project: the default plan, every key
// read leniently, and what reaches the caller.
#include "echantillon/plan.h"
#include "projet/fichier_projet.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace tessamuro {
namespace {

PlanEchantillon lu(const char* json) { return PlanEchantillon::lire(Json::parse(json)); }

TEST(Plan, ClesLuesUneAUne) {
  const PlanEchantillon defaut;
  EXPECT_FALSE(defaut.technique);
  EXPECT_EQ(defaut.niveau, 0.95);
  EXPECT_EQ(defaut.marge, 0.05);
  EXPECT_EQ(defaut.proportion, 0.5);
  EXPECT_EQ(defaut.nonReponse, 0);
  EXPECT_EQ(defaut.rho, 0.05);
  EXPECT_EQ(lu("{}"), defaut);
  EXPECT_EQ(lu(R"({"technique": "inconnue"})"), defaut);

  const PlanEchantillon complet = lu(R"({"technique": "stratifie", "population": 25000, "niveau": 0.99, "marge": 0.03,
      "proportion": 0.4, "non_reponse": 0.1, "taille_grappe": 12.0, "rho": 0.02, "taille": 384,
      "strates": [{"nom": "Nord", "taille": 1500.0}], "quotas": {"variable": "v1", "cibles": {"2": 30, "1": 20}},
      "ponderation": {"variable": "v2", "parts": {"1": 0.48, "2": 0.52}, "source": "RGPH 2021", "plafond": 3.0},
      "justification": "Liste complète"})");
  EXPECT_EQ(complet.technique, Technique::stratifie);
  EXPECT_EQ(complet.population, 25000.0);
  EXPECT_EQ(complet.niveau, 0.99);
  EXPECT_EQ(complet.marge, 0.03);
  EXPECT_EQ(complet.proportion, 0.4);
  EXPECT_EQ(complet.nonReponse, 0.1);
  EXPECT_EQ(complet.tailleGrappe, 12.0);
  EXPECT_EQ(complet.rho, 0.02);
  EXPECT_EQ(complet.taille, 384);
  EXPECT_EQ(complet.strates, (QList<Strate>{{QStringLiteral("Nord"), 1500}}));
  // Targets in stored order.
  EXPECT_EQ(complet.quotas, (Quotas{QStringLiteral("v1"), {{QStringLiteral("2"), 30}, {QStringLiteral("1"), 20}}}));
  EXPECT_EQ(complet.ponderation, (Ponderation{QStringLiteral("v2"), {{QStringLiteral("1"), 0.48}, {QStringLiteral("2"), 0.52}},
                                              QStringLiteral("RGPH 2021"), 3.0}));
  EXPECT_EQ(complet.justification, QStringLiteral("Liste complète"));

  EXPECT_EQ(lu(R"({"taille": 12.7})").taille, 12);
  EXPECT_EQ(lu(R"({"taille": -12.7})").taille, -12);
  EXPECT_FALSE(lu(R"({"taille": null})").taille);
  EXPECT_FALSE(lu(R"({"taille": 1e300})").taille);
  EXPECT_FALSE(lu(R"({"taille": 18446744073709551615})").taille);  // past what an integer holds, not wrapped
  EXPECT_EQ(lu(R"({"strates": [{"nom": "A", "taille": 1200}, {"nom": "B"}, 7, {"nom": 3, "taille": 5}]})").strates,
            (QList<Strate>{{QStringLiteral("A"), 1200}}));
  EXPECT_TRUE(lu(R"({"strates": {"nom": "A", "taille": 1}})").strates.isEmpty());
  EXPECT_EQ(lu(R"({"quotas": {"variable": "v", "cibles": {"1": 20, "2": "x", "3": 7.9}}})").quotas->cibles,
            (QList<QPair<QString, qint64>>{{QStringLiteral("1"), 20}, {QStringLiteral("3"), 7}}));
  EXPECT_FALSE(lu(R"({"quotas": {"variable": "v"}})").quotas);
  EXPECT_FALSE(lu(R"({"quotas": {"variable": 3, "cibles": {}}})").quotas);
  EXPECT_FALSE(lu(R"({"ponderation": {"variable": "v", "source": "x"}})").ponderation);
  const auto sansPlafond = lu(R"({"ponderation": {"variable": "v", "parts": {"1": 0.5, "2": "?"}, "plafond": null}})").ponderation;
  ASSERT_TRUE(sansPlafond);
  EXPECT_FALSE(sansPlafond->plafond);
  EXPECT_EQ(sansPlafond->source, QString());
  EXPECT_EQ(sansPlafond->parts.size(), 1);

  // Values of the wrong type take their key's default.
  const PlanEchantillon mal = lu(R"({"technique": 3, "population": "beaucoup", "niveau": "haut", "marge": null,
      "rho": [1], "taille": "12", "justification": 4, "ponderation": {"variable": "v", "parts": {}, "source": 5, "plafond": "x"}})");
  EXPECT_EQ(mal.technique, std::nullopt);
  EXPECT_EQ(mal.population, std::nullopt);
  EXPECT_EQ(mal.niveau, 0.95);
  EXPECT_EQ(mal.marge, 0.05);
  EXPECT_EQ(mal.rho, 0.05);
  EXPECT_EQ(mal.taille, std::nullopt);
  EXPECT_EQ(mal.justification, QString());
  EXPECT_EQ(mal.ponderation->source, QString());
  EXPECT_EQ(mal.ponderation->plafond, std::nullopt);
}

TEST(Plan, TechniquesProbabilistes) {
  const struct { const char* nom; bool probabiliste; } cas[] = {
      {"aleatoireSimple", true}, {"systematique", true}, {"stratifie", true},     {"grappes", true},
      {"plusieursDegres", true}, {"quotas", false},      {"bouleDeNeige", false}, {"convenance", false},
      {"choixRaisonne", false},  {"volontaires", false}, {"itineraires", false},
  };
  for (const auto& c : cas) {
    const auto t = plan::techniqueStockee(QString::fromLatin1(c.nom));
    ASSERT_TRUE(t) << c.nom;
    EXPECT_EQ(plan::probabiliste(*t), c.probabiliste) << c.nom;
    EXPECT_EQ(plan::nomStocke(*t), QString::fromLatin1(c.nom));
  }
  EXPECT_FALSE(plan::techniqueStockee(QStringLiteral("Stratifie")));
}

TEST(Plan, LuDansLeProjet) {
  QTemporaryDir dossier;
  FichierProjet f = FichierProjet::creer(dossier.filePath(QStringLiteral("p.tessamuro")), QStringLiteral("Plan"));
  EXPECT_EQ(plan::lirePlan(f), PlanEchantillon{});
  f.enregistrerElement(Json{{"technique", "quotas"}, {"taille", 200}}, QStringLiteral("plan_echantillon"),
                       QStringLiteral("plan_echantillon"));
  const PlanEchantillon p = plan::lirePlan(f);
  EXPECT_EQ(p.technique, Technique::quotas);
  EXPECT_EQ(p.taille, 200);
  // An element that is no JSON object is the file's damage: the caller hears of it.
  f.base().executer(QStringLiteral("UPDATE element SET contenu = '[' WHERE id = 'plan_echantillon'"));
  EXPECT_THROW(plan::lirePlan(f), ErreurProjet);
}

}  // namespace
}  // namespace tessamuro
