/*
 * Asks for a project's new name in a one-field dialog: a blank entry keeps it open with an error,
 * and the calling function turns a cancelled or unchanged name into no result.
 */
#include "features/projet/renommer_dialogue.h"

#include "design/bouton.h"
#include "design/champ.h"
#include "design/texte.h"
#include "l10n/texte_iu.h"

namespace tessamuro {

RenommerDialogue::RenommerDialogue(const QString& nom, QWidget* parent)
    : TmDialogue(texteIu("Renommer", "Rename"), nullptr, parent) {
  saisie_ = new TmControleurTexte(nom, this);
  champ_ = new TmChamp(texteIu("Nouveau nom", "New name"), saisie_);
  champ_->setObjectName(QStringLiteral("nouveau-nom"));
  champ_->setLibelleAuDessus(true);
  champ_->setAutofocus(true);
  champ_->setSurValidation([this](const QString&) { valider(); });
  setContenu(champ_);
  auto* annuler = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  annuler->setAction([this] { reject(); });
  auto* ok = new TmBouton(texteIu("Renommer", "Rename"), TmGenreBouton::principal);
  ok->setObjectName(QStringLiteral("renommer"));
  ok->setAction([this] { valider(); });
  setActions({annuler, ok});
}

void RenommerDialogue::valider() {
  const QString nom = saisie_->texte().trimmed();
  if (nom.isEmpty()) {
    champ_->setErreur(texteIu("Donnez un nom à votre projet.", "Give your project a name."));
    return;
  }
  // Set only here, just before accept(), so a cancelled dialog leaves it empty.
  resultat_ = nom;
  accept();
}

namespace dialogue_nouveau {
std::optional<QString> demanderNouveauNom(QWidget* parent, const QString& nom) {
  RenommerDialogue dialogue(nom, parent);
  if (dialogue.exec() != QDialog::Accepted || !dialogue.resultat()) return std::nullopt;
  const QString nouveau = dialogue.resultat()->trimmed();
  // With nom "Puits", typing " Puits " gives no result, since the text is trimmed before the
  // comparison. nom itself is compared as received, and a change of case counts as a new name.
  if (nouveau.isEmpty() || nouveau == nom) return std::nullopt;
  return nouveau;
}
}  // namespace dialogue_nouveau

}  // namespace tessamuro
