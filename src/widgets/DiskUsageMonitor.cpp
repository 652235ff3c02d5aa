/*
 * Polls the free space of the volume holding a path and calls target callbacks. A VolumeReader, by
 * default one over statvfs, gives total and free bytes. readVolume turns these into GB values and
 * a cached map. monitorTimer, run by a QTimer after start, reports usage, then calls the stop
 * target on every tick below the stop threshold, or else the warning target once below the warning
 * threshold.
 */
#include "widgets/DiskUsageMonitor.h"

#include <QFile>
#include <QtDebug>
#include <cerrno>
#include <cmath>
#include <sys/statvfs.h>

#include "platform/FileUtilities.h"

namespace vesk {

DiskUsageMonitor::VolumeReader DiskUsageMonitor::statvfsReader() {
  return [](const QString &path) -> std::expected<VolumeSpace, VolumeError> {
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0) {
      const int error = errno;
      return std::unexpected(
          VolumeError{error, FileUtilities::errnoText(
                                 QStringLiteral("Cannot read the volume of %1").arg(path), error)});
    }
    // f_bavail is the space left to unprivileged processes, so free space can be less than f_bfree
    // would give. Both block counts are in f_frsize units.
    return VolumeSpace{std::uint64_t(info.f_blocks) * info.f_frsize,
                       std::uint64_t(info.f_bavail) * info.f_frsize};
  };
}

DiskUsageMonitor::DiskUsageMonitor(QString fileNameOnFileSystem, double timeInterval,
                                   Targets targets, std::uint64_t stopThreshold,
                                   std::uint64_t warningThreshold, VolumeReader reader,
                                   QObject *parent)
    : QObject(parent),
      mFileNameOnFileSystem(std::move(fileNameOnFileSystem)),
      mTimeInterval(timeInterval),
      mTargets(std::move(targets)),
      mReader(std::move(reader)),
      mStopThreshold(double(stopThreshold) / kBytesPerGB),
      mWarningThreshold(double(warningThreshold) / kBytesPerGB) {
  connect(&mTimer, &QTimer::timeout, this, &DiskUsageMonitor::monitorTimer);
  // One read at construction fills the cached values before start is ever called.
  readVolume();
}

void DiskUsageMonitor::start() {
  mMonitoring = true;
  // A bad interval (negative, NaN) fires as often as the event loop allows rather than never.
  const double ms =
      std::isfinite(mTimeInterval) ? std::clamp(mTimeInterval * 1000, 0.0, 2.0e9) : 0.0;
  mTimer.start(int(ms));
  // Queued so the first check runs soon after start returns, instead of a full interval later. It
  // is skipped if stop ran in between.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (mMonitoring) monitorTimer();
      },
      Qt::QueuedConnection);
}

void DiskUsageMonitor::stop() {
  mMonitoring = false;
  mTimer.stop();
}

bool DiskUsageMonitor::readVolume() {
  const auto space = mReader(mFileNameOnFileSystem);
  if (!space) {
    // Only the first failure in a run of failures is logged; a successful read rearms it.
    if (!mReadFailed) {
      qWarning("DiskUsageMonitor: %s", qPrintable(space.error().text));
    }
    mReadFailed = true;
    return false;
  }
  mReadFailed = false;
  mTotalSpaceInGBs = double(space->totalBytes) / kBytesPerGB;
  mFreeSpaceInGBs = double(space->freeBytes) / kBytesPerGB;
  mCachedUsageStatistics = {{QStringLiteral("dmCachedTotalSpace"), mTotalSpaceInGBs},
                            {QStringLiteral("dmCachedFreeSpace"), *mFreeSpaceInGBs}};
  return true;
}

void DiskUsageMonitor::monitorTimer() {
  if (!readVolume()) {
    return;
  }
  if (mTargets.usageStats) {
    mTargets.usageStats(
        {{QStringLiteral("diskMonitorRef"), QVariant::fromValue(static_cast<QObject *>(this))},
         {QStringLiteral("totalDiskSpaceInGBs"), mTotalSpaceInGBs},
         {QStringLiteral("freeDiskSpaceInGBs"), *mFreeSpaceInGBs}});
  }
  if (*mFreeSpaceInGBs < mStopThreshold) {
    if (mTargets.stop) mTargets.stop(*this);
  } else if (*mFreeSpaceInGBs < mWarningThreshold && !mWarned) {
    mWarned = true;
    if (mTargets.warning) mTargets.warning(*this);
  }
}

bool DiskUsageMonitor::verifyStopThreshold() const {
  // False while no read has ever succeeded; after a failed read it judges the last good value.
  return mFreeSpaceInGBs && *mFreeSpaceInGBs < mStopThreshold;
}

}  // namespace vesk
