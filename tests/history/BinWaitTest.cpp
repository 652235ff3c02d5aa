#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QWidget>
#include <qpa/qwindowsysteminterface.h>

#include "history/Bin.h"
#include "history/BinPaths.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "support/history/HistoryFiles.h"

namespace vesk {
namespace {

// Stands for a window of the capture road (an editor's share button, the hot-key path): counts the
// key presses that reach it.
class KeyCounter : public QWidget {
 public:
  int presses = 0;

 protected:
  void keyPressEvent(QKeyEvent *) override { ++presses; }
};

TEST(BinWait, UserInputWaitsWhileTheHistoryLoadsButQueuedWorkRuns) {
  test::TempHome home;
  const QString root = BinPaths::binRootPath();
  for (int n = 1; n <= 12; ++n) {
    test::HistoryFiles::writeItem(root, n, "png", {{"name", QString::number(n)}}, {1600, 1200});
  }
  KeyCounter window;
  window.show();
  window.activateWindow();
  ASSERT_TRUE(test::waitUntilExposed(window));

  Bin bin;
  ASSERT_FALSE(bin.isHistoryReady());
  // A second press of the road's key arrives from the window system while the first waits.
  QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
      window.windowHandle(), QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, "1");
  // Work from other threads (a share completion) still runs, and may wait for the history too.
  bool queuedRan = false;
  int pressesSeenByQueued = -1;
  bool nestedWaitReturned = false;
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        queuedRan = true;
        pressesSeenByQueued = window.presses;
        nestedWaitReturned = bin.historyIsAvailable().has_value();
      },
      Qt::QueuedConnection);

  ASSERT_TRUE(bin.historyIsAvailable().has_value());
  EXPECT_TRUE(bin.isHistoryReady());
  EXPECT_EQ(bin.binItems().size(), 12u);
  EXPECT_TRUE(queuedRan);
  EXPECT_TRUE(nestedWaitReturned);
  EXPECT_EQ(pressesSeenByQueued, 0);
  EXPECT_EQ(window.presses, 0);   // held until the wait was over

  EXPECT_TRUE(test::waitUntil([&] { return window.presses > 0; }));
  EXPECT_EQ(window.presses, 1);   // and delivered afterwards, once
}

}  // namespace
}  // namespace vesk
