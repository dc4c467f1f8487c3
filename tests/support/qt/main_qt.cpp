// main() of every application test: a QApplication on the offscreen platform,
// Qt's test mode so that no test touches the user's own folders, and
// instantaneous transitions so that no test waits for one to end.
#include "design/animation.h"
#include "qt/attendre.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

namespace {

// Once a test has let go of its windows, what their end queued runs, as the
// program's event loop would run it: a coroutine resumed when a screen
// closes, a widget deleted later. Left queued, it would stay unfinished until
// the program ends, and neither this test's end nor the next test would see it.
class FinDeTest : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { tessamuro::essais::tourner(); }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  tessamuro::animation::rendreInstantanees(true);
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FinDeTest);
  return RUN_ALL_TESTS();
}
