// The disk monitor on a volume of our own making: statistics, the warning once, the stop at each
// firing, and a volume that cannot be read.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cerrno>

#include "support/Wait.h"
#include "widgets/DiskUsageMonitor.h"

namespace vesk {
namespace {

// 2^30 bytes; the GB figures in the statistics are byte counts divided by this.
constexpr std::uint64_t kGB = 1ull << 30;

class DiskUsageMonitorTest : public ::testing::Test {
 protected:
  // Each test reassigns this between firings to change what the injected reader reports.
  std::expected<DiskUsageMonitor::VolumeSpace, DiskUsageMonitor::VolumeError> volume =
      DiskUsageMonitor::VolumeSpace{100 * kGB, 50 * kGB};
  QString askedPath;
  int warnings = 0, stops = 0;
  std::vector<QVariantMap> statistics;

  // Targets count warnings and stops, and usageStats is set only when withStatistics is true. The
  // injected reader records the path it was asked for and returns the current volume.
  std::unique_ptr<DiskUsageMonitor> monitor(bool withStatistics = true) {
    DiskUsageMonitor::Targets targets{.warning = [this](DiskUsageMonitor &) { ++warnings; },
                                      .stop = [this](DiskUsageMonitor &) { ++stops; },
                                      .usageStats = {}};
    if (withStatistics)
      targets.usageStats = [this](const QVariantMap &s) { statistics.push_back(s); };
    return std::make_unique<DiskUsageMonitor>(
        "/captures/movie.mov", 0.5, targets, DiskUsageMonitor::kDefaultStopThreshold,
        DiskUsageMonitor::kDefaultWarningThreshold, [this](const QString &path) {
          askedPath = path;
          return volume;
        });
  }
};

TEST_F(DiskUsageMonitorTest, WarnsOnceAndStopsAtEveryFiringBelowTheThresholds) {
  auto m = monitor();
  EXPECT_EQ(askedPath, "/captures/movie.mov");
  // Cached statistics are in GB: 100 total and 50 free.
  EXPECT_EQ(m->cachedUsageStatistics(),
            (QVariantMap{{"dmCachedTotalSpace", 100.0},
                         {"dmCachedFreeSpace", 50.0}}));  // read at creation

  struct Step {
    std::uint64_t freeBytes;
    int warnings, stops;
  };
  // The warning fires once, on the first reading at 900,000,000 bytes, and not again at lower or
  // recovered readings. A stop fires at every reading under 500,000,000 (400 M and 300 M) and
  // stops after space returns.
  for (const Step &step :
       {Step{50 * kGB, 0, 0}, Step{900'000'000, 1, 0}, Step{800'000'000, 1, 0},
        Step{400'000'000, 1, 1}, Step{300'000'000, 1, 2}, Step{900'000'000, 1, 2}}) {
    SCOPED_TRACE(step.freeBytes);
    volume = DiskUsageMonitor::VolumeSpace{100 * kGB, step.freeBytes};
    m->monitorTimer();
    EXPECT_EQ(warnings, step.warnings);
    EXPECT_EQ(stops, step.stops);
    EXPECT_EQ(m->verifyStopThreshold(), step.freeBytes < 500'000'000);
  }
  // Each of the six firings posts statistics.
  ASSERT_EQ(statistics.size(), 6u);
  EXPECT_EQ(statistics.back().value("totalDiskSpaceInGBs").toDouble(), 100.0);
  // 900,000,000 / 2^30 ≈ 0.838 GB.
  EXPECT_DOUBLE_EQ(statistics.back().value("freeDiskSpaceInGBs").toDouble(), 900'000'000.0 / kGB);
  EXPECT_EQ(statistics.back().value("diskMonitorRef").value<QObject *>(), m.get());
}

TEST_F(DiskUsageMonitorTest, AnUnreadableVolumeChecksNothingUntilItReadsAgain) {
  // A failed read leaves the cache empty and makes firings check nothing.
  volume = std::unexpected(DiskUsageMonitor::VolumeError{ENOENT, "gone"});
  auto m = monitor();
  EXPECT_TRUE(m->cachedUsageStatistics().isEmpty());
  EXPECT_FALSE(m->verifyStopThreshold()) << "no reading is no reason to stop";
  m->monitorTimer();
  EXPECT_EQ(stops + warnings, 0);
  EXPECT_TRUE(statistics.empty());
  // Once a reading succeeds with only 100 bytes free, the next firing stops.
  volume = DiskUsageMonitor::VolumeSpace{100 * kGB, 100};
  m->monitorTimer();
  EXPECT_EQ(stops, 1);
}

TEST_F(DiskUsageMonitorTest, StartFiresAtOnceAndStopEndsTheFirings) {
  auto m = monitor();
  m->start();
  EXPECT_TRUE(m->isMonitoring());
  // The first statistics arrive without waiting a full interval, because start fires at once.
  ASSERT_TRUE(test::waitUntil([&] { return !statistics.empty(); }));
  m->stop();
  const std::size_t seen = statistics.size();
  test::pauseFor(700);  // longer than the half-second interval: a firing would have come by now
  EXPECT_EQ(statistics.size(), seen);
  EXPECT_FALSE(m->isMonitoring());
}

// Uses the real statvfs-based reader: a temporary folder reads with free space within total, and a
// missing path fails with ENOENT.
TEST(DiskUsageMonitorVolume, TheRealReaderReadsAFolderAndRefusesAMissingOne) {
  QTemporaryDir dir;
  auto space = DiskUsageMonitor::statvfsReader()(dir.path());
  ASSERT_TRUE(space) << qPrintable(space.error().text);
  EXPECT_GT(space->totalBytes, 0u);
  EXPECT_LE(space->freeBytes, space->totalBytes);
  const auto missing = DiskUsageMonitor::statvfsReader()(dir.filePath("missing/x"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().errorNumber, ENOENT);
}

}  // namespace
}  // namespace vesk
