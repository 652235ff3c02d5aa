#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

namespace vesk {

// Watches the free space of the volume that holds a path on a repeating timer: each firing reads
// the volume, reports the statistics, and tells the owner when the free space falls below the stop
// threshold (every firing) or, above that, below the warning threshold (once). Sizes are in units
// of 2^30 bytes. A volume that cannot be read is logged and checks nothing that firing, so a
// passing read error never stops a recording. GUI thread.
class DiskUsageMonitor : public QObject {
  Q_OBJECT
 public:
  struct VolumeSpace {
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0;  // available to this user
  };
  // Why a volume could not be read.
  struct VolumeError {
    int errorNumber = 0;  // the errno of statvfs(3)
    QString text;         // names the path, for the log
  };
  // Reads the volume that holds a path; statvfs(3) unless a test puts in its own.
  using VolumeReader = std::function<std::expected<VolumeSpace, VolumeError>(const QString &path)>;
  static VolumeReader statvfsReader();

  struct Targets {
    std::function<void(DiskUsageMonitor &)> warning;
    std::function<void(DiskUsageMonitor &)> stop;
    std::function<void(const QVariantMap &statistics)> usageStats;  // may be left empty
  };

  static constexpr std::uint64_t kDefaultStopThreshold = 500'000'000;
  static constexpr std::uint64_t kDefaultWarningThreshold = 1'000'000'000;
  static constexpr double kBytesPerGB = 1024.0 * 1024.0 * 1024.0;

  DiskUsageMonitor(QString fileNameOnFileSystem, double timeInterval, Targets targets,
                   std::uint64_t stopThreshold = kDefaultStopThreshold,
                   std::uint64_t warningThreshold = kDefaultWarningThreshold,
                   VolumeReader reader = statvfsReader(), QObject *parent = nullptr);

  // Starts the timer; the first firing comes at once (from the event loop).
  void start();
  void stop();
  bool isMonitoring() const { return mMonitoring; }

  // One firing: read, report, check.
  void monitorTimer();
  // Whether the last free space read is below the stop threshold (false before any reading).
  bool verifyStopThreshold() const;
  // "dmCachedTotalSpace" and "dmCachedFreeSpace" (GB) of the last reading; empty before one.
  QVariantMap cachedUsageStatistics() const { return mCachedUsageStatistics; }

 private:
  bool readVolume();

  bool mMonitoring = false;
  QString mFileNameOnFileSystem;
  double mTimeInterval;
  Targets mTargets;
  VolumeReader mReader;
  bool mWarned = false;
  bool mReadFailed = false;  // logged once until a read works again
  QVariantMap mCachedUsageStatistics;
  double mStopThreshold;
  double mWarningThreshold;
  std::optional<double> mFreeSpaceInGBs;
  double mTotalSpaceInGBs = 0;
  QTimer mTimer;
};

}  // namespace vesk
