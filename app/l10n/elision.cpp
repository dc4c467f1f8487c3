#include "l10n/elision.h"

#include <QStringList>

namespace tessamuro::elision {

namespace {

// The first character without its accent, in lower case.
QChar lettreDeBase(QChar c) {
  const QString decompose = QString(c).normalized(QString::NormalizationForm_D);
  return decompose.isEmpty() ? c : decompose.front().toLower();
}

bool voyelle(QChar c) {
  const QChar l = lettreDeBase(c);
  return l == u'a' || l == u'e' || l == u'i' || l == u'o' || l == u'u' || c == u'œ' || c == u'Œ' || c == u'æ' ||
         c == u'Æ';
}

// Common words whose h is aspirated; a name not listed is taken as mute.
bool hAspire(const QString& mot) {
  static const QStringList debuts = {
      QStringLiteral("hache"),   QStringLiteral("haie"),    QStringLiteral("haine"),   QStringLiteral("hall"),
      QStringLiteral("halte"),   QStringLiteral("hamac"),   QStringLiteral("hameau"),  QStringLiteral("hamburg"),
      QStringLiteral("hambourg"), QStringLiteral("hanche"), QStringLiteral("handicap"), QStringLiteral("hangar"),
      QStringLiteral("hardi"),   QStringLiteral("hareng"),  QStringLiteral("haricot"), QStringLiteral("hasard"),
      QStringLiteral("hausse"),  QStringLiteral("haut"),    QStringLiteral("havre"),   QStringLiteral("hérisson"),
      QStringLiteral("héros"),   QStringLiteral("hibou"),   QStringLiteral("hiérarch"), QStringLiteral("hockey"),
      QStringLiteral("hollande"), QStringLiteral("homard"), QStringLiteral("hongr"),   QStringLiteral("honte"),
      QStringLiteral("hors"),    QStringLiteral("housse"),  QStringLiteral("hublot"),  QStringLiteral("huit"),
      QStringLiteral("hurl"),    QStringLiteral("hutte"),
  };
  const QString m = mot.toLower();
  for (const QString& d : debuts)
    if (m.startsWith(d)) return true;
  return false;
}

}  // namespace

bool elideDevant(const QString& mot) {
  if (mot.isEmpty()) return false;
  const QChar premiere = mot.front();
  if (voyelle(premiere)) return true;
  const QChar base = lettreDeBase(premiere);
  if (base == u'y') return mot.size() > 1 && !voyelle(mot.at(1));
  if (base == u'h') return mot.size() > 1 && voyelle(mot.at(1)) && !hAspire(mot);
  return false;
}

QString de(const QString& mot) { return (elideDevant(mot) ? QStringLiteral("d'") : QStringLiteral("de ")) + mot; }

}  // namespace tessamuro::elision
