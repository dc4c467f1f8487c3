/*
 * Escapes text in a single pass over its UTF-16 units, so the ampersand of an inserted entity is
 * never escaped again.
 */
#include "systeme/xml.h"

namespace tessamuro::xml {

QString echapper(const QString& texte) {
  QString sortie;
  sortie.reserve(texte.size());
  for (qsizetype i = 0; i < texte.size(); ++i) {
    const char16_t c = texte[i].unicode();
    // Valid pairs are copied whole here, because the test below drops every surrogate that reaches
    // it.
    if (QChar::isHighSurrogate(c) && i + 1 < texte.size() && QChar::isLowSurrogate(texte[i + 1].unicode())) {
      sortie += texte[i];
      sortie += texte[++i];
      continue;
    }
    const bool interdit = (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || QChar::isSurrogate(c) ||
                          c == 0xFFFE || c == 0xFFFF;
    if (interdit) continue;
    switch (c) {
      case u'&': sortie += QStringLiteral("&amp;"); break;
      case u'<': sortie += QStringLiteral("&lt;"); break;
      case u'>': sortie += QStringLiteral("&gt;"); break;
      case u'"': sortie += QStringLiteral("&quot;"); break;
      // Apostrophes pass unchanged, so an attribute holding this text must be delimited by double
      // quotes.
      default: sortie += QChar(c);
    }
  }
  return sortie;
}

}  // namespace tessamuro::xml
