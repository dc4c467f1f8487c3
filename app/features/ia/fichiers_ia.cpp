/*
 * Sorts a picked file by name and media type: office names are tried first, then plain text, and a
 * caller that gets no text asks luParIa() whether the AI can take the file whole.
 */
#include "features/ia/fichiers_ia.h"

#include "l10n/texte_iu.h"
#include "serveur/bureautique.h"

#include <QStringList>

namespace tessamuro::fichiers_ia {

bool luParIa(const QString& media) {
  static const QStringList types{"image/jpeg", "image/png",  "image/webp", "application/pdf", "audio/mpeg",
                                 "audio/mp4",  "audio/wav", "audio/webm", "audio/ogg",       "audio/aac"};
  // An exact, case-sensitive match: "image/JPEG" is not accepted.
  return types.contains(media);
}

std::optional<QString> texteDe(const FichierRecu& fichier) {
  const QString nom = fichier.nom.toLower();
  if (bureautique::estBureautique(nom)) {
    try {
      return bureautique::texteBureautique(nom, fichier.octets);
    } catch (const ErreurBureautique&) {
      // An unreadable office file ends here and is not tried as plain text.
      return std::nullopt;
    }
  }
  if (fichier.type.startsWith(QLatin1String("text/")) || nom.endsWith(QLatin1String(".txt")) ||
      nom.endsWith(QLatin1String(".md")) || nom.endsWith(QLatin1String(".csv")))
    return QString::fromUtf8(fichier.octets);
  return std::nullopt;
}

QString tropVolumineux() {
  // The limits are written out in both languages, so a changed limit must be changed here too.
  return texteIu("Ce fichier est trop volumineux : Tessamuro importe des fichiers de 100 Mo au plus, dont aucune "
                 "partie ne dépasse 200 Mo une fois décompressée. Réduisez-le ou découpez-le, puis réessayez.",
                 "This file is too large: Tessamuro imports files of up to 100 MB, none of whose parts exceeds "
                 "200 MB once uncompressed. Make it smaller or split it, then try again.");
}

}  // namespace tessamuro::fichiers_ia
