#include "systeme/textes.h"

namespace tessamuro::textes {

QString debut(const QString& texte, qsizetype limite) {
  if (texte.size() <= limite) return texte;
  QString t = texte.left(limite);
  if (!t.isEmpty() && t.back().isHighSurrogate()) t.chop(1);
  return t;
}

QString resserrer(QStringView t) {
  QString sortie;
  sortie.reserve(t.size());
  qsizetype blancs = 0;  // blanks and tabs not yet written
  int sauts = 0;         // line feeds just written
  for (qsizetype i = 0; i < t.size(); ++i) {
    const QChar c = t[i];
    if (c == u' ' || c == u'\t') {
      ++blancs;
    } else if (c == u'\n') {
      blancs = 0;
      if (++sauts <= 2) sortie += c;
    } else {
      sortie.append(t.mid(i - blancs, blancs));
      blancs = 0;
      sauts = 0;
      sortie += c;
    }
  }
  sortie.append(t.last(blancs));
  return sortie;
}

}  // namespace tessamuro::textes
