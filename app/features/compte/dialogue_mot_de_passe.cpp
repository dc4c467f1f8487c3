/*
 * Shows modal questions and hands the caller a plain answer: a password, or a yes or no.
 * demander() builds the dialog, runs it, copies the result out and deletes it; confirmer() does
 * the same for a two-button question, and confirmerDeconnexion() supplies its sign-out wording.
 * Both run a nested event loop in exec(), so each holds its dialog in a QPointer and tests it
 * before touching it again.
 */
#include "features/compte/dialogue_mot_de_passe.h"

#include "design/bouton.h"
#include "design/champ.h"
#include "design/composants_compte.h"
#include "design/texte.h"
#include "features/compte/textes_compte.h"
#include "l10n/texte_iu.h"

#include <QPointer>
#include <QVBoxLayout>

#include <utility>

namespace tessamuro {

// The base class is built before the members, so parametres.titre is read before the move; after
// it, the body reads p_.
DialogueMotDePasse::DialogueMotDePasse(Parametres parametres, QWidget* parent)
    : TmDialogue(parametres.titre, nullptr, parent), p_(std::move(parametres)), texte_(new TmControleurTexte({}, this)) {
  setObjectName(QStringLiteral("dialogue-mot-de-passe"));
  auto* contenu = new QWidget;
  auto* l = new QVBoxLayout(contenu);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::moyen);
  if (p_.texte) l->addWidget(new TmTexte(*p_.texte, TmTypo::corps, TmCouleur::onSurfaceVariant));
  champ_ = new TmChampSecret(p_.libelle, texte_, textes_compte::afficherMotDePasse(),
                             textes_compte::masquerMotDePasse());
  champ_->setObjectName(QStringLiteral("dialogue-mot-de-passe-champ"));
  // With a minimum of 1 the current password is asked for, and a length hint would not apply.
  if (p_.minimum > 1) champ_->setAide(textes_compte::aideMotDePasse());
  champ_->setSurValidation([this](const QString&) { valider(); });
  l->addWidget(champ_);
  setContenu(contenu);

  auto* annuler = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  annuler->setObjectName(QStringLiteral("dialogue-annuler"));
  annuler->setAction([this] { reject(); });
  auto* confirmer = new TmBouton(p_.action, TmGenreBouton::principal);
  confirmer->setObjectName(QStringLiteral("dialogue-valider"));
  confirmer->setAction([this] { valider(); });
  setActions({annuler, confirmer});
}

// Reached from both the field's validation and the confirm button. A refusal leaves the dialog
// open with the typed text kept; resultat_ is set before accept(), so an accepted dialog has its
// password.
void DialogueMotDePasse::valider() {
  const QString saisi = texte_->texte();
  // With a minimum of 10, nine characters are refused and ten pass; with 1, just the empty field
  // is refused.
  if (saisi.size() < p_.minimum) {
    // Asked for the current password, an empty field needs no talk of length.
    champ_->setErreur(p_.minimum <= 1 ? texteIu("Saisissez votre mot de passe.", "Enter your password.")
                                      : textes_compte::longueurMotDePasse());
    return;
  }
  resultat_ = saisi;
  accept();
}

std::optional<QString> DialogueMotDePasse::demander(QWidget* parent, Parametres parametres) {
  QPointer<DialogueMotDePasse> dialogue(new DialogueMotDePasse(std::move(parametres), parent));
  const int reponse = dialogue->exec();
  // The page under the dialog may have gone meanwhile, and the dialog with it.
  if (!dialogue) return std::nullopt;
  std::optional<QString> resultat;
  // Copied before the delete, because resultat() returns a reference into the dialog.
  if (reponse == QDialog::Accepted) resultat = dialogue->resultat();
  delete dialogue.data();
  return resultat;
}

namespace dialogue_mot_de_passe {

bool confirmer(QWidget* parent, const QString& titre, const QString& texte, const QString& action,
               const QString& cle) {
  QPointer<TmDialogue> dialogue(new TmDialogue(titre, new TmTexte(texte, TmTypo::corps, TmCouleur::onSurfaceVariant),
                                               parent));
  dialogue->setObjectName(cle);
  TmDialogue* d = dialogue.data();
  auto* annuler = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  annuler->setObjectName(QStringLiteral("dialogue-annuler"));
  annuler->setAction([d] { d->reject(); });
  auto* oui = new TmBouton(action, TmGenreBouton::principal);
  oui->setObjectName(QStringLiteral("dialogue-valider"));
  oui->setAction([d] { d->accept(); });
  d->setActions({annuler, oui});
  const int reponse = d->exec();
  // A dialog destroyed while open counts as a no.
  if (!dialogue) return false;
  delete dialogue.data();
  return reponse == QDialog::Accepted;
}

bool confirmerDeconnexion(QWidget* parent) {
  return confirmer(parent, texteIu("Se déconnecter", "Sign out"),
                   texteIu("Vos projets restent sur cet appareil.", "Your projects stay on this device."),
                   texteIu("Se déconnecter", "Sign out"), QStringLiteral("dialogue-deconnexion"));
}

}  // namespace dialogue_mot_de_passe

}  // namespace tessamuro
