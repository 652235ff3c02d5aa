#include "support/Wait.h"
#include "widgets/BackingStoreWarmUp.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace vesk {
namespace {

struct WarmUpCase {
  const char *name;
  QSize size;
};

void PrintTo(const WarmUpCase &warmUpCase, std::ostream *out) { *out << warmUpCase.name; }

class BackingStoreWarmUpTest : public ::testing::TestWithParam<WarmUpCase> {};

// As the editor uses it: the report ends the warm-up, then the window is shown. The report comes
// once, on the GUI thread, with the drawing memory at the window's size, and always through the
// event loop, never from within whenDone() (which the report's end of the warm-up would leave
// running on freed memory): a small window's too, whose warm-up has no workers.
TEST_P(BackingStoreWarmUpTest, ReportThatEndsTheWarmUpComesOnceOnTheGuiThread) {
  QWidget window;
  window.resize(GetParam().size);
  QObject context;
  int reports = 0;
  QThread *reportedOn = nullptr;
  bool hiddenWhenReported = false;
  auto warmUp = std::make_unique<BackingStoreWarmUp>(window);
  ASSERT_NE(window.backingStore(), nullptr);
  EXPECT_EQ(window.backingStore()->size(), GetParam().size);
  warmUp->whenDone(context, [&] {
    warmUp.reset();
    ++reports;
    reportedOn = QThread::currentThread();
    hiddenWhenReported = !window.isVisible();
  });
  EXPECT_EQ(reports, 0);
  ASSERT_TRUE(test::waitUntil([&] { return reports == 1; }));
  EXPECT_EQ(warmUp, nullptr);
  window.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(reportedOn, QCoreApplication::instance()->thread());
  EXPECT_TRUE(hiddenWhenReported);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BackingStoreWarmUpTest,
                         ::testing::Values(WarmUpCase{"Small", {640, 480}},
                                           WarmUpCase{"Large", {2560, 1600}}),
                         [](const auto &info) { return std::string(info.param.name); });

// Ended before it reports, with what it reports to (the editor closed before it showed): the
// workers are joined and the report, if queued, is dropped with its context.
TEST(BackingStoreWarmUp, EndedWithItsContextReportsNothingLater) {
  int reports = 0;
  {
    QWidget window;
    window.resize(2560, 1600);
    QObject context;
    BackingStoreWarmUp warmUp(window);
    warmUp.whenDone(context, [&] { ++reports; });
  }
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(reports, 0);
}

// The workers write memory the window's store owns until the warm-up reports: a window shown
// before then, or resized meanwhile, breaks the warm-up's rule, which the tests (and a debug
// build) do not let pass.
TEST(BackingStoreWarmUpDeathTest, WindowShownOrResizedBeforeTheReportBreaksTheRule) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char *name;
    std::function<void(QWidget &)> meanwhile;
    const char *broken;
  };
  const Case cases[] = {
      {"shown", [](QWidget &window) { window.show(); },
       "shown before its drawing memory was ready"},
      {"resized", [](QWidget &window) { window.resize(2000, 1500); },
       "resized while its drawing memory was readied"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(
        {
          QWidget window;
          window.resize(2560, 1600);
          QObject context;
          bool done = false;
          BackingStoreWarmUp warmUp(window);
          warmUp.whenDone(context, [&] { done = true; });
          c.meanwhile(window);
          test::waitUntil([&] { return done; });
        },
        c.broken);
  }
}

}  // namespace
}  // namespace vesk
