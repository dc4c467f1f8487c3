// The entries of a desktop menu as the user sees them: the menu opened by a
// click, the texts of its rows read, the menu closed again.
#pragma once

#include "design/menus.h"
#include "qt/vues_essais.h"

#include <QAbstractButton>
#include <QStringList>
#include <QTest>

namespace tessamuro::essais {

inline QStringList entreesMenu(TmMenuTexte* menu) {
  if (!menu || !menu->bouton()) return {};
  QTest::mouseClick(menu->bouton(), Qt::LeftButton);
  QStringList r;
  if (TmMenuDeroulant* ouvert = menu->menuOuvert()) {
    for (QAbstractButton* e : ouvert->elements()) r << e->text();
    ouvert->close();
  }
  attendre();
  return r;
}

}  // namespace tessamuro::essais
