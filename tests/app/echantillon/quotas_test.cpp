// The quota follow-up on real project files: what is counted, what is shown,
// and when an answer falls in a full group.
#include "../donnees/projet_essai.h"
#include "donnees/tableau.h"
#include "echantillon/plan.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::modalites;

class Quotas_ : public essais::ProjetEssai {
 protected:
  // The quota variable, tied to question "q_sexe"; categories 1, 2, 3 and a
  // non-response 9.
  QString sexe() {
    const QString id = variable(QStringLiteral("sexe"), QStringLiteral("choix_unique"),
                                modalites({{"1", "Homme"}, {"2", "Femme"}, {"3", "Autre"}}, {"9"}));
    f().base().executer(QStringLiteral("UPDATE variable SET question = 'q_sexe' WHERE id = ?"), {id});
    return id;
  }
  void quotas(const QString& variable, const char* cibles) {
    const Json element{{"quotas", {{"variable", variable.toStdString()}, {"cibles", Json::parse(cibles)}}}};
    plan::enregistrerPlan(f(), PlanEchantillon::lire(element));
  }
  QList<SuiviQuota> suivi() { return plan::suivreQuotas(Tableau::lire(f()), *plan::lirePlan(f()).quotas); }
};

QStringList montrer(const QList<SuiviQuota>& suivi) {
  QStringList s;
  for (const SuiviQuota& q : suivi)
    s.append(QStringLiteral("%1 %2 %3/%4").arg(q.code, q.libelle).arg(q.compte).arg(q.cible));
  return s;
}

TEST_F(Quotas_, CeQuiEstCompte) {
  const QString v = sexe();
  // Targets out of the categories' order, one on the non-response, one on no category.
  quotas(v, R"({"2": 3, "9": 5, "7": 1, "1": 4})");
  entretien({{v, {"1"}}});
  entretien({{v, {2.0}}});             // a real 2.0 counts under "2"
  entretien({{v, {2}}});
  entretien({{v, {"2"}}}, true);       // consent given
  entretien({{v, {"1"}}}, false);      // consent refused: not counted
  entretien({{v, {"1"}}}, {}, false);  // a draft: not counted
  entretien({{v, {"9"}}});             // a non-response: never shown
  entretien({});                       // no answer
  EXPECT_EQ(montrer(suivi()), (QStringList{"1 Homme 1/4", "2 Femme 3/3"}));
}

TEST(QuotasSansFichier, Cles) {
  const struct { Json reponse; const char* cle; } cas[] = {
      {2.0, "2"}, {-3.0, "-3"}, {2.5, "2.5"}, {7, "7"}, {"b", "b"}, {"2.0", "2.0"}, {1e20, "100000000000000000000"},
  };
  for (const auto& c : cas) EXPECT_EQ(plan::cle(c.reponse), QString::fromUtf8(c.cle)) << c.reponse.dump();
}

TEST_F(Quotas_, ListesNonComptees) {
  // Several answers are lists, even when one category was ticked.
  const QString v = variable(QStringLiteral("achats"), QStringLiteral("choix_multiple"),
                             modalites({{"1", "Riz"}, {"2", "Mil"}}));
  f().base().executer(QStringLiteral("UPDATE variable SET question = 'q_achats' WHERE id = ?"), {v});
  quotas(v, R"({"1": 1, "2": 1})");
  entretien({{v, {"1"}}});
  entretien({{v, {"1", "2"}}});
  EXPECT_EQ(montrer(suivi()), (QStringList{"1 Riz 0/1", "2 Mil 0/1"}));
  EXPECT_FALSE(plan::quotaAtteint(f(), QStringLiteral("q_achats"), Json::array({"1"})));
  EXPECT_FALSE(plan::quotaAtteint(f(), QStringLiteral("q_achats"), "1"));
}

TEST_F(Quotas_, CibleNulleJamaisAtteinte) {
  const QString v = sexe();
  quotas(v, R"({"1": 0, "2": 1})");
  entretien({{v, {"1"}}});
  entretien({{v, {"2"}}});
  EXPECT_EQ(montrer(suivi()), (QStringList{"1 Homme 1/0", "2 Femme 1/1"}));
  EXPECT_FALSE(plan::quotaAtteint(f(), QStringLiteral("q_sexe"), "1"));
  EXPECT_TRUE(plan::quotaAtteint(f(), QStringLiteral("q_sexe"), "2"));
}

TEST_F(Quotas_, ReponseDansUnGroupePlein) {
  const QString v = sexe();
  const QString age = variable(QStringLiteral("age"), QStringLiteral("nombre"));
  f().base().executer(QStringLiteral("UPDATE variable SET question = 'q_age' WHERE id = ?"), {age});
  EXPECT_FALSE(plan::quotaAtteint(f(), QStringLiteral("q_sexe"), "1"));  // no quotas
  quotas(v, R"({"1": 2})");
  entretien({{v, {"1"}}, {age, {1}}});
  EXPECT_FALSE(plan::quotaAtteint(f(), QStringLiteral("q_sexe"), "1"));  // 1 of 2
  entretien({{v, {"1"}}, {age, {1}}});
  const auto atteint = plan::quotaAtteint(f(), QStringLiteral("q_sexe"), "1");
  ASSERT_TRUE(atteint);
  EXPECT_EQ(*atteint, (SuiviQuota{QStringLiteral("1"), QStringLiteral("Homme"), 2, 2}));
  EXPECT_TRUE(plan::quotaAtteint(f(), QStringLiteral("q_sexe"), 1.0));
  EXPECT_TRUE(plan::quotaAtteint(f(), QStringLiteral("q_sexe"), 1));
  EXPECT_FALSE(plan::quotaAtteint(f(), QStringLiteral("q_sexe"), "2"));
  EXPECT_FALSE(plan::quotaAtteint(f(), QStringLiteral("q_sexe"), nullptr));
  EXPECT_FALSE(plan::quotaAtteint(f(), QStringLiteral("q_age"), "1"));  // another question, same key
  EXPECT_FALSE(plan::quotaAtteint(f(), QStringLiteral("q_inconnue"), "1"));
  // The quota variable removed from the data: no progress, nothing stopped.
  f().retirerVariable(v);
  EXPECT_TRUE(suivi().isEmpty());
  EXPECT_FALSE(plan::quotaAtteint(f(), QStringLiteral("q_sexe"), "1"));
}

}  // namespace
}  // namespace tessamuro
