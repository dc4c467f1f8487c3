#include "systeme/textes.h"

namespace tessamuro::textes {

QString debut(const QString& texte, qsizetype limite) {
  if (texte.size() <= limite) return texte;
  QString t = texte.left(limite);
  if (!t.isEmpty() && t.back().isHighSurrogate()) t.chop(1);
  return t;
}

}  // namespace tessamuro::textes
