// What a coded text shows at a character, read from its picture: the
// background painted under the character, and the place of every character.
#pragma once

#include "design/composants_qualitatif.h"

#include <QHash>
#include <QImage>
#include <QTextCursor>

#include <vector>

namespace tessamuro::essais {

// The colour most of the character's cell shows between the line's top and
// its underlines: the background under the character (transparent where
// nothing is painted). The character must not end its line.
inline QColor fondAffiche(const TmTexteCode& t, int position) {
  QTextCursor c(t.document());
  c.setPosition(position);
  const QRect avant = t.cursorRect(c);
  c.setPosition(position + 1);
  const QRect apres = t.cursorRect(c);
  const QImage image = t.viewport()->grab().toImage();
  QHash<QRgb, int> nombres;
  for (int x = avant.left() + 1; x < apres.left(); ++x)
    for (int y = avant.top() + 1; y < avant.bottom() - 6; ++y) ++nombres[image.pixel(x, y)];
  QRgb plusVue = 0;
  int n = -1;
  for (auto it = nombres.cbegin(); it != nombres.cend(); ++it)
    if (it.value() > n) {
      plusVue = it.key();
      n = it.value();
    }
  return QColor::fromRgba(plusVue);
}

// The caret's place before every character of the text, and at its end.
inline std::vector<QRect> placesDesCaracteres(const TmTexteCode& t) {
  std::vector<QRect> places;
  QTextCursor c(t.document());
  for (int p = 0; p < t.document()->characterCount(); ++p) {
    c.setPosition(p);
    places.push_back(t.cursorRect(c));
  }
  return places;
}

}  // namespace tessamuro::essais
