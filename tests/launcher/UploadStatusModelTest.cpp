// The upload window's texts, linger times and cancel, with an injected clock.
#include <gtest/gtest.h>

#include "launcher/UploadStatusModel.h"

namespace vesk {
namespace {

// The model is built with a lambda returning now, so time in these tests moves only when advance
// changes now.
class UploadStatusModelTest : public ::testing::Test {
 protected:
  double now = 1000;
  // Members initialise in declaration order, so now already holds 1000 if the model's constructor
  // reads the clock.
  UploadStatusModel model{[this] { return now; }};

  // Each step of time is followed by tick, and isShowing is checked right after it, so hiding is
  // expected to take effect at tick.
  void advance(double seconds) {
    now += seconds;
    model.tick();
  }
};

// A first report of 0 of 1 bytes counts as starting and shows "Preparing upload..." for 30
// seconds. At 29.9 seconds the window is still up, and 0.2 more (30.1 in all) hides it.
// statusLine(true) gives the cancel text instead of the progress text.
TEST_F(UploadStatusModelTest, StartingReportShowsPreparingForThirtySeconds) {
  model.registerUploadProgress(1, "Hostora");
  model.updateProgressFor(1, 0, 1);
  EXPECT_TRUE(model.isShowing());
  EXPECT_EQ(model.titleLine(), "Uploading to Hostora");
  EXPECT_EQ(model.statusLine(false), "Preparing upload...");
  EXPECT_EQ(model.statusLine(true), "Cancel upload");
  advance(29.9);
  EXPECT_TRUE(model.isShowing());
  advance(0.2);
  EXPECT_FALSE(model.isShowing());
}

// One row per kind of report. A previousBytes of -1 skips the earlier report, and a linger of -1
// expects no window at all.
struct LingerCase {
  const char *name;
  qint64 previousBytes;   // -1: no earlier report
  qint64 bytes, total;
  double linger;          // -1: the window is not shown
};

class LingerTest : public UploadStatusModelTest, public ::testing::WithParamInterface<LingerCase> {};

TEST_P(LingerTest, LingerTimeAfterAReport) {
  const LingerCase &c = GetParam();
  model.registerUploadProgress(7, "FTP");
  if (c.previousBytes >= 0) {
    model.updateProgressFor(7, c.previousBytes, c.total);
  }
  model.showProgressWindow(false);
  model.updateProgressFor(7, c.bytes, c.total);
  if (c.linger < 0) {
    EXPECT_FALSE(model.isShowing());
    return;
  }
  ASSERT_TRUE(model.isShowing());
  EXPECT_DOUBLE_EQ(model.lingerRemaining(), c.linger);
  advance(c.linger - 0.01);
  EXPECT_TRUE(model.isShowing());
  advance(0.02);
  EXPECT_FALSE(model.isShowing());
}

// A first report of 0 bytes lingers 30. A first report of 100000 of 6000000 lingers 12. Later
// reports linger 4 whatever the total. A report whose bytes equal the total lingers 1.25. A report
// of 0 of 0 shows nothing. The lambda names each case by its name field.
INSTANTIATE_TEST_SUITE_P(Reports, LingerTest,
                         ::testing::Values(LingerCase{"starting", -1, 0, 1, 30},
                                           LingerCase{"first_of_large", 0, 100000, 6000000, 12},
                                           LingerCase{"mid_upload", 1000, 1500, 2000000, 4},
                                           LingerCase{"large_after_first", 100, 200000, 6000000, 4},
                                           LingerCase{"completed", 1000, 5000, 5000, 1.25},
                                           LingerCase{"nothing_to_send", -1, 0, 0, -1}),
                         [](const auto &info) { return std::string(info.param.name); });

// 1500 bytes read as 1.50 KB and 2000000 as 2.00 MB, and progress is 1500/2000000 = 0.00075. A
// message from displayMessage replaces the status line until the next progress report.
TEST_F(UploadStatusModelTest, StatusLineReadsSentOfTotal) {
  model.registerUploadProgress(1, "Hostora");
  model.updateProgressFor(1, 1500, 2000000);
  EXPECT_EQ(model.statusLine(false), "1.50 KB of 2.00 MB");
  EXPECT_NEAR(model.progress(), 0.00075, 1e-6);
  model.displayMessage("Logging in...");
  EXPECT_EQ(model.statusLine(false), "Logging in...");
  model.updateProgressFor(1, 3000, 2000000);
  EXPECT_EQ(model.statusLine(false), "3.00 KB of 2.00 MB");
}

// Two uploads to the same destination keep the single name. A third upload to another destination
// switches the title once a report follows.
TEST_F(UploadStatusModelTest, TitleNamesOneDestinationOrSaysMultiple) {
  model.registerUploadProgress(1, "Hostora");
  model.registerUploadProgress(2, "Hostora");
  model.updateProgressFor(1, 10, 100);
  EXPECT_EQ(model.titleLine(), "Uploading to Hostora");
  model.registerUploadProgress(3, "FTP");
  model.updateProgressFor(1, 20, 100);
  EXPECT_EQ(model.titleLine(), "Uploading to Multiple Destinations");
}

// Sizes use powers of 1000: 999 stays in bytes, 999999 reads 1000.00 KB rather than turning into
// MB, and zero is a bare 0 with no unit.
TEST(UploadStatusModelSizes, DecimalUnits) {
  EXPECT_EQ(UploadStatusModel::sizeStringFor(0), "0");
  EXPECT_EQ(UploadStatusModel::sizeStringFor(999), "999 B");
  EXPECT_EQ(UploadStatusModel::sizeStringFor(1000), "1.00 KB");
  EXPECT_EQ(UploadStatusModel::sizeStringFor(999999), "1000.00 KB");
  EXPECT_EQ(UploadStatusModel::sizeStringFor(2000000), "2.00 MB");
  EXPECT_EQ(UploadStatusModel::sizeStringFor(3100000000LL), "3.10 GB");
}

// Once no upload is registered, the window hides at the next tick, and a hover request no longer
// brings it back.
TEST_F(UploadStatusModelTest, AfterTheLastUnregisterTheWindowHidesAndHoverNoLongerShowsIt) {
  model.registerUploadProgress(1, "Hostora");
  model.updateProgressFor(1, 50, 100);
  model.unRegisterUploadProgress(1);
  EXPECT_FALSE(model.uploadsInProgress());
  advance(0.05);
  EXPECT_FALSE(model.isShowing());
  model.showProgressWindow(true);   // the launcher's hover
  EXPECT_FALSE(model.isShowing());
}

// After a cancel, the title reads "Canceling upload..." with an empty status line for 5 seconds.
// The one report that follows is dropped, leaving the title as it was, and after it
// uploadCancelled reads false.
TEST_F(UploadStatusModelTest, ConfirmedCancelDropsOnlyTheReportAlreadyOnItsWay) {
  model.registerUploadProgress(1, "Hostora");
  model.updateProgressFor(1, 50, 100);
  model.allUploadsCancelled();
  EXPECT_EQ(model.titleLine(), "Canceling upload...");
  EXPECT_EQ(model.statusLine(false), "");
  EXPECT_TRUE(model.isShowing());
  EXPECT_DOUBLE_EQ(model.lingerRemaining(), 5);
  model.updateProgressFor(1, 60, 100);   // dropped
  EXPECT_EQ(model.titleLine(), "Canceling upload...");
  EXPECT_FALSE(model.uploadCancelled());
}

TEST_F(UploadStatusModelTest, CancelledFlagIsClearedWhenTheUploadEnds) {
  // The cancelled share ends without another report: the next share's first report must show.
  model.registerUploadProgress(1, "Hostora");
  model.updateProgressFor(1, 50, 100);
  model.allUploadsCancelled();
  model.unRegisterUploadProgress(1);
  EXPECT_FALSE(model.uploadCancelled());
  // Six seconds is past the 5-second linger that a cancel sets.
  advance(6);
  model.registerUploadProgress(2, "FTP");
  model.updateProgressFor(2, 0, 1);
  EXPECT_TRUE(model.isShowing());
  EXPECT_EQ(model.titleLine(), "Uploading to FTP");
  EXPECT_EQ(model.statusLine(false), "Preparing upload...");
}

// A report for an id that was never registered still shows the window, and its status line reads
// "Preparing upload..." rather than the sizes 10 of 100.
TEST_F(UploadStatusModelTest, AReportForAnUnknownIdStillShows) {
  model.registerUploadProgress(1, "Hostora");
  model.updateProgressFor(99, 10, 100);
  EXPECT_TRUE(model.isShowing());
  EXPECT_EQ(model.statusLine(false), "Preparing upload...");
}

}  // namespace
}  // namespace vesk
