/*
 * Builds the notice for memos that could not be saved and finds a window to show it over. A caller
 * calls the function that signaler() refers to; by default it looks for a window and hands the
 * texts to ouvrirDialogue, which joins them into one field.
 */
#include "features/codage/memos_non_ecrits.h"

#include "design/bouton.h"
#include "design/champ.h"
#include "design/dialogue.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/texte_iu.h"

#include <QApplication>
#include <QClipboard>
#include <QVBoxLayout>

namespace tessamuro::memos_non_ecrits {

namespace {

// The active window is taken even if it is a dialog; the fallback, for when no window of the
// application has the focus, skips dialogs. Null when neither search finds one, so the result must
// be tested.
QWidget* fenetreEnUsage() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->isWindow() && !qobject_cast<QDialog*>(w)) return w;
  return nullptr;
}

}  // namespace

std::function<void(const QStringList&)>& signaler() {
  // Made on the first call and kept until the program ends: assigning through the returned
  // reference changes it for later callers too.
  static std::function<void(const QStringList&)> f = [](const QStringList& textes) {
    if (QWidget* fenetre = fenetreEnUsage()) ouvrirDialogue(fenetre, textes);
  };
  return f;
}

TmDialogue* ouvrirDialogue(QWidget* parent, const QStringList& textes) {
  // Only the wording depends on it.
  const bool un = textes.size() == 1;
  // A blank line parts the memos; a single one stays as typed.
  const QString tout = textes.join(QStringLiteral("\n\n"));
  auto* contenu = new QWidget;
  auto* colonne = new QVBoxLayout(contenu);
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(TmEcart::moyen);
  colonne->addWidget(new TmTexte(
      un ? texteIu("Un mémo tapé pendant l'import n'a pas pu être enregistré dans le projet. Le voici : copiez-le "
                   "pour le remettre sur son passage.",
                   "A memo typed during the import could not be saved in the project. Here it is: copy it to put it "
                   "back on its passage.")
         : texteIu("Des mémos tapés pendant l'import n'ont pas pu être enregistrés dans le projet. Les voici : "
                   "copiez-les pour les remettre sur leurs passages.",
                   "Memos typed during the import could not be saved in the project. Here they are: copy them to put "
                   "them back on their passages."),
      TmTypo::corps, TmCouleur::onSurfaceVariant));
  auto* champ = new TmChamp(un ? texteIu("Mémo", "Memo") : texteIu("Mémos", "Memos"), new TmControleurTexte(tout, contenu));
  champ->setObjectName(QStringLiteral("memos-non-ecrits"));
  champ->setLibelleAuDessus(true);
  champ->setLignes(4);
  colonne->addWidget(champ);

  auto* dialogue = new TmDialogue(un ? texteIu("Mémo non enregistré", "Memo not saved")
                                     : texteIu("Mémos non enregistrés", "Memos not saved"),
                                  contenu, parent);
  dialogue->setObjectName(QStringLiteral("dialogue-memos-non-ecrits"));
  dialogue->setAttribute(Qt::WA_DeleteOnClose);
  auto* copier = new TmBouton(texteIu("Copier le texte", "Copy the text"), TmGenreBouton::discret);
  copier->setObjectName(QStringLiteral("copier-memos"));
  auto* fermer = new TmBouton(texteIu("Fermer", "Close"), TmGenreBouton::principal);
  // Copies the joined text held by value, since the click comes after this function has returned;
  // edits made in the field are not included.
  copier->setAction([tout] { QGuiApplication::clipboard()->setText(tout); });
  fermer->setAction([dialogue] { dialogue->accept(); });
  dialogue->setActions({copier, fermer});
  dialogue->open();
  return dialogue;
}

}  // namespace tessamuro::memos_non_ecrits
