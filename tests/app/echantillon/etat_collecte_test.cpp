// The collection state read from a real project file: the figures, the
// target, the plan and its quota progress, and the questionnaire's versions.
#include "echantillon/etat_collecte.h"

#include "../donnees/projet_essai.h"
#include "projet/erreur_projet.h"
#include "questionnaire/modele.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::modalites;

// Checks that a single read of a project yields the response figures, the target, the plan with
// its quota progress and the questionnaire versions. The tests fill a project through the shared
// fixture, read the state back and compare its parts. The last test reads by path instead of
// through an open project, and so also covers closing the file and the error for a missing one.
class EtatCollecte_ : public essais::ProjetEssai {};

TEST_F(EtatCollecte_, ProjetNeuf) {
  const EtatCollecte e = EtatCollecte::lire(f());
  EXPECT_EQ(e.suivi.recues, 0);
  EXPECT_EQ(e.suivi.attendues, 0);
  // The week keeps its seven entries even when nothing was collected.
  EXPECT_EQ(e.suivi.septJours.size(), 7);
  EXPECT_EQ(e.planEchantillon, PlanEchantillon());
  EXPECT_TRUE(e.lignesQuota.isEmpty());
  EXPECT_EQ(e.versionQuestionnaire, 0);
  EXPECT_EQ(e.versionPubliee, 0);
}

TEST_F(EtatCollecte_, ChiffresPlanQuotasEtVersions) {
  const QString sexe = variable(QStringLiteral("sexe"), QStringLiteral("choix_unique"),
                                modalites({{"1", "Homme"}, {"2", "Femme"}}));
  entretien({{sexe, {Json("1")}}});
  entretien({{sexe, {Json("2")}}});
  entretien({{sexe, {Json("2")}}});
  // This answer and the draft below carry code 1, yet neither may count towards the quota: code 1
  // stays at 1 further down.
  entretien({{sexe, {Json("1")}}}, false);         // a refusal
  entretien({{sexe, {Json("1")}}}, {}, false);     // a draft
  plan::enregistrerPlan(f(), PlanEchantillon::lire(Json{
                                 {"taille", 120},
                                 {"quotas", {{"variable", sexe.toStdString()}, {"cibles", {{"1", 10}, {"2", 2}}}}}}));
  // Saving again after publishing starts version 2, while the published version stays at 1.
  f().enregistrerQuestionnaire(Questionnaire::vide(QStringLiteral("Enquête")));
  f().publierQuestionnaire();
  f().enregistrerQuestionnaire(Questionnaire::vide(QStringLiteral("Enquête révisée")));

  const EtatCollecte e = EtatCollecte::lire(f());
  EXPECT_EQ(e.suivi.recues, 3);
  EXPECT_EQ(e.suivi.nombreRefus, 1);
  EXPECT_EQ(e.suivi.brouillons.size(), 1);
  // Saving the plan also set the expected answers from its size of 120.
  EXPECT_EQ(e.suivi.attendues, 120);
  EXPECT_EQ(e.planEchantillon.taille, 120);
  ASSERT_EQ(e.lignesQuota.size(), 2);
  EXPECT_EQ(e.lignesQuota[0].code, "1");
  EXPECT_EQ(e.lignesQuota[0].compte, 1);
  EXPECT_EQ(e.lignesQuota[1].compte, 2);
  // Two answers against a target of 2 reach the quota.
  EXPECT_TRUE(e.lignesQuota[1].atteint());
  EXPECT_EQ(e.versionQuestionnaire, 2);
  EXPECT_EQ(e.versionPubliee, 1);

  // The target is read from the project information, not from the plan, which still says 120.
  // Surrounding spaces are accepted; text that is empty, fractional or not a number gives 0.
  for (const auto& [texte, attendues] : {std::pair{" 75 ", 75}, std::pair{"", 0}, std::pair{"12.5", 0},
                                         std::pair{"beaucoup", 0}}) {
    SCOPED_TRACE(texte);
    f().definirInfo(QStringLiteral("reponses_attendues"), QString::fromUtf8(texte));
    EXPECT_EQ(EtatCollecte::lire(f()).suivi.attendues, attendues);
  }
}

TEST_F(EtatCollecte_, ParCheminFermeLeFichier) {
  entretien({});
  // The fixture's own project is closed first, so the read by path opens the file itself.
  f().fermer();
  EXPECT_EQ(EtatCollecte::lire(chemin()).suivi.recues, 1);
  // Closed on every path: the file opens again at once.
  EXPECT_NO_THROW(FichierProjet::ouvrir(chemin()).fermer());
  try {
    EtatCollecte::lire(chemin() + QStringLiteral(".absent"));
    ADD_FAILURE() << "read a missing file";
  } catch (const ErreurProjet& e) {
    EXPECT_EQ(e.raison(), RaisonErreurProjet::introuvable);
  }
}

}  // namespace
}  // namespace tessamuro
