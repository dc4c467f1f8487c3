#include "systeme/travailleurs.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFuture>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace tessamuro {
namespace {

// Qt's painter hands its large fills to Qt's own pool and waits for them. A
// task of the program that waits (for a file another program holds) must
// leave that pool free, or the window stops painting until the task gives
// up. One thread there, as on a one-core machine; drawn as a button's ripple
// is (a translucent disc clipped to the button's shape). The task's wait is
// bounded against a hang, and whether it ran out tells whether the drawing
// had to wait for it.
TEST(Travailleurs, UneTacheQuiAttendLaisseLePeintreDessiner) {
  QThreadPool* deQt = QThreadPool::globalInstance();
  const int avant = deQt->maxThreadCount();
  deQt->setMaxThreadCount(1);
  QSemaphore partie;
  QSemaphore liberation;
  std::atomic<bool> abandon{false};
  QFuture<void> attente = QtConcurrent::run(travailleurs::pool(), [&] {
    partie.release();
    if (!liberation.tryAcquire(1, 20'000)) abandon = true;
  });
  partie.acquire();
  QImage image(900, 900, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    QPainter peintre(&image);
    peintre.setRenderHint(QPainter::Antialiasing);
    QPainterPath forme;
    forme.addRoundedRect(image.rect(), 40, 40);
    peintre.setClipPath(forme);
    peintre.setPen(Qt::NoPen);
    peintre.setBrush(QColor(255, 0, 0, 128));
    peintre.drawEllipse(image.rect());
  }
  const bool dessineAvantLAbandon = !abandon.load();
  liberation.release();
  attente.waitForFinished();
  EXPECT_TRUE(dessineAvantLAbandon);
  EXPECT_NE(image.pixelColor(450, 450), QColor(Qt::white));
  deQt->setMaxThreadCount(avant);
}

}  // namespace
}  // namespace tessamuro
