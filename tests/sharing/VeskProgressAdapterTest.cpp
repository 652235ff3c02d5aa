/*
 * Tests VeskProgressAdapter, which turns raw byte counts into reports to a ProgressObserver. The
 * shown results bear out this mapping: a count is forwarded only when it differs from the last
 * one, a count above the total is clamped to the total, and bytes map onto 5 to 90 percent as 5 +
 * 85 × bytes / total. The progress id and total pass through unchanged, and a false answer from
 * the observer latches the adapter into a cancelled state. RecordingObserver keeps every report
 * and answers with goOn, so a test can refuse partway through.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sharing/VeskProgressAdapter.h"
#include "support/TableRows.h"

namespace vesk {
namespace {

// One updateProgress call exactly as the observer received it.
struct Report {
  float percent;
  qint64 bytesSent;
  qint64 totalSize;
  QVariant progressId;
};

class RecordingObserver : public ProgressObserver {
 public:
  bool updateProgress(float percent, qint64 bytesSent, qint64 totalSize,
                      const QVariant &progressId) override {
    reports.push_back({percent, bytesSent, totalSize, progressId});
    // The adapter takes this value as the observer's answer; false asks it to stop.
    return goOn;
  }
  std::vector<Report> reports;
  bool goOn = true;
};

TEST(VeskProgressAdapterTest, ReportsFiveToNinetyPercentOfTheBytes) {
  RecordingObserver observer;
  VeskProgressAdapter adapter(observer, 7, 1000);
  EXPECT_TRUE(adapter.updateProgress(0));  // equals the starting count: nothing reported
  EXPECT_TRUE(adapter.updateProgress(500));
  EXPECT_TRUE(adapter.updateProgress(500));  // unchanged: nothing reported
  EXPECT_TRUE(adapter.updateProgress(1000));
  ASSERT_EQ(observer.reports.size(), 2u);
  // 500 of 1000 bytes is half: 5 + 85 × 0.5 = 47.5.
  EXPECT_FLOAT_EQ(observer.reports[0].percent, 47.5f);
  EXPECT_EQ(observer.reports[0].bytesSent, 500);
  EXPECT_EQ(observer.reports[0].totalSize, 1000);
  EXPECT_EQ(observer.reports[0].progressId.toInt(), 7);
  // The full 1000 bytes gives 5 + 85 = 90, the top of the range.
  EXPECT_FLOAT_EQ(observer.reports[1].percent, 90.0f);
  EXPECT_FALSE(adapter.cancelled());
}

// 400 is reported, 1500 is clamped to 1000 and reported, and the later 1700 and 600 add no report.
TEST(VeskProgressAdapterTest, CountAboveTheTotalIsReportedOnceAsTheTotal) {
  RecordingObserver observer;
  VeskProgressAdapter adapter(observer, {}, 1000);
  adapter.updateProgress(400);
  adapter.updateProgress(1500);
  adapter.updateProgress(1700);
  adapter.updateProgress(600);
  ASSERT_EQ(observer.reports.size(), 2u);
  EXPECT_EQ(observer.reports[1].bytesSent, 1000);
  EXPECT_FLOAT_EQ(observer.reports[1].percent, 90.0f);
}

TEST(VeskProgressAdapterTest, LargeUploadsKeepExactByteCountsAndPercentages) {
  struct Case {
    qint64 bytes;
    qint64 total;
    float percent;
  };
  // 85 x bytes passes 2^31 from about 25 MB on; captures reach several gigabytes.
  const Case cases[] = {
      {30'000'000, 60'000'000, 47.5f},
      {1'500'000'000, 3'000'000'000, 47.5f},
      {6'000'000'000, 6'000'000'000, 90.0f},
  };
  // A fresh observer and adapter for each row mean a single call yields exactly one report. Exact
  // qint64 equality shows the counts are not narrowed: 1.5e9 of 3e9 is still 5 + 85 × 0.5 = 47.5.
  test::forEachRow(cases, [&](const Case &c) {
    RecordingObserver observer;
    VeskProgressAdapter adapter(observer, {}, c.total);
    adapter.updateProgress(c.bytes);
    ASSERT_EQ(observer.reports.size(), 1u);
    EXPECT_EQ(observer.reports[0].bytesSent, c.bytes);
    EXPECT_EQ(observer.reports[0].totalSize, c.total);
    EXPECT_FLOAT_EQ(observer.reports[0].percent, c.percent);
  });
}

// After the observer refuses once, the adapter stays cancelled and returns false for every later
// count.
TEST(VeskProgressAdapterTest, ObserverRefusalCancelsForGood) {
  RecordingObserver observer;
  VeskProgressAdapter adapter(observer, {}, 1000);
  EXPECT_TRUE(adapter.updateProgress(100));
  observer.goOn = false;
  EXPECT_FALSE(adapter.updateProgress(200));
  EXPECT_TRUE(adapter.cancelled());
  observer.goOn = true;
  // The observer would agree again, but the adapter no longer asks it.
  EXPECT_FALSE(adapter.updateProgress(300));
  // An unchanged count also answers false.
  EXPECT_FALSE(adapter.updateProgress(300));
}

}  // namespace
}  // namespace vesk
