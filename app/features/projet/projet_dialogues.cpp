/*
 * Builds the project page's four modal dialogs from local TmDialogue objects and turns how each
 * one ends into a plain return value. Each function fills the body and the buttons, then blocks in
 * exec(); the button closures end that loop with accept() or reject(). Those closures hold the
 * local dialogue by reference, so they must not be kept or called once the function has returned.
 * Nothing here writes to the project: the caller acts on the answer.
 */
#include "features/projet/projet_dialogues.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/dialogue.h"
#include "design/disposition.h"
#include "design/texte.h"
#include "features/projet/projet_page_outils.h"
#include "features/questionnaire/modeles_textes.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"

#include <QVBoxLayout>

namespace tessamuro::projet_dialogues {

using disposition::colonne;
using projet_page_outils::bouton;

// Lays the templates out as one card each under a title per category. The count in the first
// sentence is that of the whole template list, so a template whose category is absent from
// categories() would be counted but get no card.
std::optional<ModelePret> choisirUnModele(QWidget* parent) {
  const AppLocalizations& m = AppLocalizations::of();
  const QString langue = m.localeName();
  const auto& modeles = modeles_prets::modelesPrets();
  auto* corps = colonne(TmEcart::moyen);
  auto* l = static_cast<QVBoxLayout*>(corps->layout());
  l->addWidget(new TmTexte(m.projetModelesPrets(static_cast<qint64>(modeles.size())), TmTypo::corps,
                           TmCouleur::onSurfaceVariant));
  // Made before the cards because their closures refer to it. The body is already handed over, yet
  // the loops below go on filling it through `l`.
  TmDialogue dialogue(m.projetChoisirModele(), corps, parent);
  dialogue.setObjectName(QStringLiteral("dialogue-modeles"));
  dialogue.setLarge(true);
  std::optional<ModelePret> choix;
  for (const QString& categorie : modeles_prets::categories()) {
    auto* titre =
        new TmTexte(modeles_textes::nomCategorieModele(m, categorie), TmTypo::sousTitre, TmCouleur::onSurface);
    titre->setEntete(true);
    l->addWidget(titre);
    // The whole list is walked once per category, so cards keep the list's own order inside their
    // category. A category that matches nothing still shows its title.
    for (const ModelePret& modele : modeles) {
      if (modele.categorie != categorie) continue;
      const auto [nom, description] = modeles_textes::nomModeleQuestionnaire(m, modele, langue);
      auto* texte = colonne(TmEcart::serre);
      texte->layout()->addWidget(new TmTexte(nom, TmTypo::corpsFort, TmCouleur::onSurface));
      texte->layout()->addWidget(new TmTexte(description, TmTypo::legendeLarge, TmCouleur::onSurfaceVariant));
      auto* carte = new TmCarte(texte);
      carte->setObjectName(QStringLiteral("modele-") + modele.id);
      carte->setNom(nom);
      // `modele` is captured by copy, while `dialogue` and `choix` are locals of this function
      // that outlast exec(). The choice is stored before accept() ends the loop.
      carte->setAction([&dialogue, &choix, modele] {
        choix = modele;
        dialogue.accept();
      });
      l->addWidget(carte);
    }
  }
  auto* annuler = new TmBouton(m.projetAnnuler(), TmGenreBouton::discret);
  annuler->setAction([&dialogue] { dialogue.reject(); });
  dialogue.setActions({annuler});
  // Only a card calls accept(), so past this test `choix` holds a template. Cancelling gives an
  // empty result.
  if (dialogue.exec() != QDialog::Accepted) return std::nullopt;
  return choix;
}

// True stands for turning the questionnaire into a project, not for publishing it. Without
// `projetPossible` the only button is Cancel, and the answer is then false.
bool confirmerPublierSeul(QWidget* parent, bool projetPossible) {
  const AppLocalizations& m = AppLocalizations::of();
  TmDialogue dialogue(m.projetPublierQuestionnaire(),
                      new TmTexte(m.projetPublierSeulTexte(), TmTypo::corps, TmCouleur::onSurfaceVariant), parent);
  dialogue.setObjectName(QStringLiteral("dialogue-publier-seul"));
  auto* annuler = new TmBouton(m.projetAnnuler(), TmGenreBouton::discret);
  annuler->setAction([&dialogue] { dialogue.reject(); });
  QList<QWidget*> actions{annuler};
  if (projetPossible)
    actions << bouton(m.projetEnFaireUnProjet(), TmGenreBouton::principal, QStringLiteral("create_new_folder"),
                      QStringLiteral("publier-en-faire-un-projet"), [&dialogue] { dialogue.accept(); });
  dialogue.setActions(actions);
  return dialogue.exec() == QDialog::Accepted;
}

bool confirmerPublication(QWidget* parent, int version, int points) {
  const AppLocalizations& m = AppLocalizations::of();
  auto* corps = colonne(TmEcart::moyen);
  corps->layout()->addWidget(new TmTexte(
      texteIu("Les entretiens utiliseront cette version. Vos prochaines modifications formeront la version suivante.",
              "Interviews will use this version. Your next changes will form the next version."),
      TmTypo::corps, TmCouleur::onSurfaceVariant));
  // No alert for 0 points; 1 takes the singular sentence, and 3 gives "3" followed by the plural
  // words.
  if (points > 0)
    corps->layout()->addWidget(new TmAlerte(
        points == 1 ? texteIu("1 point à vérifier reste ouvert.", "1 point to check is still open.")
                    : QString::number(points) + texteIu(" points à vérifier restent ouverts.",
                                                        " points to check are still open."),
        TmGenreAlerte::avertissement));
  TmDialogue dialogue(texteIu("Publier la version %1 ?", "Publish version %1?").arg(version), corps, parent);
  dialogue.setObjectName(QStringLiteral("dialogue-publier"));
  auto* annuler = new TmBouton(m.projetAnnuler(), TmGenreBouton::discret);
  annuler->setAction([&dialogue] { dialogue.reject(); });
  dialogue.setActions({annuler, bouton(texteIu("Publier", "Publish"), TmGenreBouton::principal,
                                       QStringLiteral("send"), QStringLiteral("publier-confirmer"),
                                       [&dialogue] { dialogue.accept(); })});
  return dialogue.exec() == QDialog::Accepted;
}

// Purely informative: its one button calls accept(), but the result of exec() is dropped because
// the caller has nothing to decide.
void direAucuneQuestion(QWidget* parent) {
  TmDialogue dialogue(AppLocalizations::of().projetPublierQuestionnaire(),
                      new TmTexte(texteIu("Ajoutez au moins une question avant de publier.",
                                          "Add at least one question before publishing."),
                                  TmTypo::corps, TmCouleur::onSurfaceVariant),
                      parent);
  dialogue.setObjectName(QStringLiteral("dialogue-publier-vide"));
  // The two empty arguments leave the button without an icon or an object name.
  dialogue.setActions({bouton(texteIu("Fermer", "Close"), TmGenreBouton::principal, {}, {},
                              [&dialogue] { dialogue.accept(); })});
  dialogue.exec();
}

}  // namespace tessamuro::projet_dialogues
