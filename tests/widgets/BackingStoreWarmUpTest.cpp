#include "support/Wait.h"
#include "widgets/BackingStoreWarmUp.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <ostream>

namespace vesk {
namespace {

struct WarmUpCase {
  const char *name;
  QSize size;
  bool workers;   // large enough for workers, whose end is reported a turn later
};

void PrintTo(const WarmUpCase &warmUpCase, std::ostream *out) { *out << warmUpCase.name; }

class BackingStoreWarmUpTest : public ::testing::TestWithParam<WarmUpCase> {};

// The window is shown once the warm-up says it is done, as the editor does: once, on the GUI
// thread, with the drawing memory at the window's size; a large window's report arrives through
// the event loop (the GUI thread never waits for the workers), a small one's at once.
TEST_P(BackingStoreWarmUpTest, ReportsDoneOnceOnTheGuiThread) {
  QWidget window;
  window.resize(GetParam().size);
  QObject context;
  int reports = 0;
  QThread *reportedOn = nullptr;
  bool hiddenWhenReported = false;
  {
    BackingStoreWarmUp warmUp(window);
    ASSERT_NE(window.backingStore(), nullptr);
    EXPECT_EQ(window.backingStore()->size(), GetParam().size);
    warmUp.whenDone(context, [&] {
      ++reports;
      reportedOn = QThread::currentThread();
      hiddenWhenReported = !window.isVisible();
    });
    if (!GetParam().workers) {
      EXPECT_EQ(reports, 1);
    }
    ASSERT_TRUE(test::waitUntil([&] { return reports == 1; }));
    window.show();
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(reportedOn, QCoreApplication::instance()->thread());
  EXPECT_TRUE(hiddenWhenReported);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BackingStoreWarmUpTest,
                         ::testing::Values(WarmUpCase{"Small", {640, 480}, false},
                                           WarmUpCase{"Large", {2560, 1600}, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Ended before it reports, with what it reports to (the editor closed before it showed): the
// workers are joined and the report, if queued, is dropped with its context.
TEST(BackingStoreWarmUp, EndedWithItsContextReportsNothingLater) {
  int reports = 0;
  int atOnce = 0;
  {
    QWidget window;
    window.resize(2560, 1600);
    QObject context;
    BackingStoreWarmUp warmUp(window);
    warmUp.whenDone(context, [&] { ++reports; });
    atOnce = reports;   // 1 only when the workers were done before it was asked
  }
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(reports, atOnce);
}

}  // namespace
}  // namespace vesk
