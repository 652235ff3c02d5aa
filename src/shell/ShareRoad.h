#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/CaptureInfo.h"
#include "sharing/Profile.h"
#include "sharing/ShareManagerObserver.h"

namespace vesk {

class HistoryRoad;
class LauncherLink;
class ShareManager2;
class ShareMonitor;
class ShareMonitorUploadDisplay;
struct RoadServices;

// The share road: a capture goes into the history, then to the share manager; a completed share
// updates the history, is reported for the usage statistics and ends with the destination's
// success toast. Owns the share manager and the share monitor, and answers the sharing core
// (ShareManagerObserver): deletes at the destinations go on to the history road.
//
// GUI thread, except the two "MainThread" operations, which share and delete threads call and which
// wait for the GUI thread.
class ShareRoad : public ShareManagerObserver {
 public:
  // Reports a completed share for the usage statistics.
  using UsageDataReporter =
      std::function<void(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile)>;

  // `history` is only called when a delete ends, so it may be made after this road.
  ShareRoad(RoadServices &services, HistoryRoad &history, LauncherLink &launcher,
            UsageDataReporter sendUsageData);
  ~ShareRoad() override;

  // At the set-up: uploads show their progress on `uploadDisplay` (may be null).
  void createShareMonitor(ShareMonitorUploadDisplay *uploadDisplay);
  ShareMonitor *shareMonitor() const { return mShareMonitor.get(); }
  // Made on first use.
  ShareManager2 &shareManager();

  // Adds a new or changed capture to the history with the settings of the profile it goes to;
  // false (the user told why) when it is not safely there.
  bool addCaptureToHistory(const CaptureInfo::Ptr &capture, const QString &profileGUID);
  // Whether the share was started from the keyboard in a window that goes with it (an editor).
  enum class KeysFollow { No, Yes };
  // Shares the capture unless an overdue update holds sharing back. With KeysFollow::Yes its
  // upload window takes the keys when it opens, so the keyboard can stop the upload.
  void share(const CaptureInfo::Ptr &capture, KeysFollow keysFollow = KeysFollow::No);
  // Once the history has been read: settles the shares in flight an earlier run left (a kill, a
  // crash, a service that would not delete), and later those this run's shares leave, the
  // history's records telling which copies it holds.
  void settleSharesInFlightOnceHistoryIsRead();

  // ShareManagerObserver.
  void shareCompleted(const CaptureInfo::Ptr &capture) override;
  void shareCompletedMainThread(const CaptureInfo::Ptr &capture) override;
  void shareFailed(const CaptureInfo::Ptr &capture) override;
  void deleteItemWithCapture(const CaptureInfo::Ptr &capture) override;
  void deleteItemWithCaptureInfoMainThread(const CaptureInfo::Ptr &capture) override;

 private:
  // The history's records as they stand (GUI thread).
  std::vector<CaptureInfo::Ptr> historyRecords() const;
  void displaySuccessToast(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile);

  RoadServices &mServices;
  HistoryRoad &mHistory;
  LauncherLink &mLauncher;
  UsageDataReporter mSendUsageData;
  std::unique_ptr<ShareMonitor> mShareMonitor;
  std::unique_ptr<ShareManager2> mShareManager;
};

}  // namespace vesk
