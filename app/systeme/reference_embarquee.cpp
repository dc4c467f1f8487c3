/*
 * Gives `ReferenceEmbarquee::charger` the file's bytes or an exception, and writes the log line
 * for its first failure.
 */
#include "systeme/reference_embarquee.h"

#include "l10n/texte_iu.h"
#include "systeme/json_strict.h"

#include <QFile>
#include <QtGlobal>

namespace tessamuro::reference_embarquee {

QByteArray lireFichier(const QString& chemin) {
  QFile fichier(chemin);
  if (!fichier.open(QIODevice::ReadOnly))
    throw ErreurReference(texteIu("Fichier « %1 » illisible.", "File “%1” cannot be read.").arg(chemin));
  return fichier.readAll();
}

void journaliserEchec(const QString& chemin, const char* raison) {
  // The path is an argument, so a % in it is not read as a format.
  qWarning("%s : %s", qUtf8Printable(chemin), raison);
}

}  // namespace tessamuro::reference_embarquee
