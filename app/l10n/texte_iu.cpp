#include "l10n/texte_iu.h"

#include "l10n/app_localizations.h"

namespace tessamuro {

QString texteIu(const char* francais, const char* anglais) {
  return QString::fromUtf8(AppLocalizations::of().francais() ? francais : anglais);
}

}  // namespace tessamuro
