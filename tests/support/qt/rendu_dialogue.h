// A dialog rendered as the user sees it: over a dimmed copy of its window,
// saved as a PNG for the renderings to be looked at.
#pragma once

#include "design/dialogue.h"
#include "design/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace tessamuro::essais {

// Shows, saves and closes the dialog; whether its body had to scroll.
inline bool rendreDialogue(TmDialogue& dialogue, QWidget& fenetre, const QString& chemin) {
  dialogue.show();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QImage image(fenetre.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(TmTheme::de(&fenetre).fond());
  QPainter p(&image);
  p.fillRect(image.rect(), QColor(0, 0, 0, 82));
  dialogue.render(&p, QPoint((image.width() - dialogue.width()) / 2, (image.height() - dialogue.height()) / 2));
  p.end();
  EXPECT_TRUE(image.save(chemin)) << chemin.toStdString();
  const bool defile = dialogue.defilement()->verticalScrollBar()->isVisible();
  dialogue.close();
  return defile;
}

}  // namespace tessamuro::essais
