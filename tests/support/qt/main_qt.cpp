// main() of every application test: a QApplication on the offscreen platform,
// Qt's test mode so that no test touches the user's own folders, and
// instantaneous transitions so that no test waits for one to end.
#include "design/animation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  tessamuro::animation::rendreInstantanees(true);
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
