// The dialogs that make a variable rendered to PNG in every look and both
// languages: recoding (and its too-many-values state), merging with ticks and
// an error, classes with the preview, and the new-variable dialog in its
// formula mode with an error and its classes mode. The files go to
// sorties-tests/donnees/ to be looked at.
#include "design/formulaire.h"
#include "features/donnees/derivation_dialogues.h"
#include "features/donnees/nouvelle_variable_dialogue.h"
#include "design/champ.h"
#include "qt/rendu_dialogue.h"
#include "rendus_donnees.h"

namespace tessamuro {
namespace {

class RendusDerivation : public essais::RendusPageDonnees {};

TEST_P(RendusDerivation, Dialogues) {
  // Enough distinct opinions that the text cannot be recoded by hand.
  avec([&](FichierProjet& f) {
    for (int i = 0; i < 23; ++i) {
      const Repondant r = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
      f.definirReponses(r.id, avis_, {Json(QStringLiteral("avis %1").arg(i).toStdString())});
      f.terminerEntretien(r.id);
    }
  });
  etat_->relire();
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l(langue);
    langue_ = langue == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en");
    QWidget fenetre;
    rendre(fenetre, QStringLiteral("fond"));
    const Tableau& t = *etat_->tableau();

    DialogueRecodage recodage(*etat_, *t.variable(ville_), QStringLiteral("ville_r"), &fenetre);
    recodage.valeurs()[1]->setTexte(recodage.valeurs()[0]->texte());
    essais::rendreDialogue(recodage, fenetre, chemin(QStringLiteral("recodage")));

    DialogueRecodage trop(*etat_, *t.variable(avis_), QStringLiteral("avis_r"), &fenetre);
    // Grabbed alone: drawn into the window's picture, this short dialog's
    // texts came out in a smaller size than on screen.
    trop.show();
    essais::attendre();
    EXPECT_TRUE(trop.grab().save(chemin(QStringLiteral("recodage-trop"))));
    trop.close();

    DialogueRegroupement regroupement(*etat_, *t.variable(ville_), QStringLiteral("ville_g"), &fenetre);
    essais::trouver<TmInterrupteur>(regroupement, QStringLiteral("code-1"))->activer();
    regroupement.valider();
    essais::rendreDialogue(regroupement, fenetre, chemin(QStringLiteral("regroupement")));

    DialogueClasses classes(*etat_, *t.variable(age_), QStringLiteral("age_classes2"), &fenetre);
    classes.show();
    essais::taper(essais::trouver<TmChamp>(classes, QStringLiteral("bornes")), QStringLiteral("18 ; 35,5 ; 60"));
    essais::rendreDialogue(classes, fenetre, chemin(QStringLiteral("classes")));

    DialogueNouvelle formule(*etat_, &fenetre);
    formule.show();
    formule.formule()->setTexte(QStringLiteral("age / 2"));
    formule.valider();
    essais::rendreDialogue(formule, fenetre, chemin(QStringLiteral("nouvelle-formule")));

    DialogueNouvelle parClasses(*etat_, &fenetre);
    parClasses.choisirMode(DialogueNouvelle::Mode::classes);
    parClasses.choisirVariable(age_);
    essais::rendreDialogue(parClasses, fenetre, chemin(QStringLiteral("nouvelle-classes")));
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, RendusDerivation, essais::variantesRendu(1280), essais::nomVariante);

}  // namespace
}  // namespace tessamuro
