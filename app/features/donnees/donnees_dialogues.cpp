#include "features/donnees/donnees_dialogues.h"

#include "design/bouton.h"
#include "design/texte.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"

#include <QDialog>

namespace tessamuro::donnees_dialogues {

TmTexte* aide(const QString& texte) { return new TmTexte(texte, TmTypo::corps, TmCouleur::onSurfaceVariant); }

TmBouton* annuler(QDialog* dialogue) {
  auto* b = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  b->setObjectName(QStringLiteral("annuler"));
  b->setAction([dialogue] { dialogue->reject(); });
  return b;
}

MotsExport motsExport() { return AppLocalizations::of().francais() ? MotsExport::francais() : MotsExport::anglais(); }

}  // namespace tessamuro::donnees_dialogues
