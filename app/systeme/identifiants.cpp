#include "systeme/identifiants.h"

#include <QRegularExpression>
#include <QUuid>

namespace tessamuro::identifiants {

QString nouvelIdentifiant() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

bool estIdentifiant(const QString& texte) {
  static const QRegularExpression forme(
      QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
  return forme.match(texte).hasMatch();
}

}  // namespace tessamuro::identifiants
