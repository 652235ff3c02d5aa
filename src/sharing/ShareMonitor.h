#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <map>
#include <functional>
#include <optional>

#include "core/CaptureInfo.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "sharing/BatchDeleteFailureInfo.h"
#include "sharing/ShareMonitorPresenter.h"

namespace vesk {

class ShareManagerObserver;
struct ShareError;
class ShareMonitorUploadDisplay;

// The one observer of what share handlers report and of the share manager's delete batches. It
// turns progress reports into the upload display around the launcher, shows failures (a toast, or
// an alert for a cancelled login), hands completed shares and deletes to the application
// controller, and sums up the failures of a delete batch in one alert that offers to remove the
// failed captures from the history anyway.
//
// Threads: lives on the GUI thread, where progress, messages, failures and the start of a delete
// batch are delivered. Successful outcomes and the end of a batch are handled on the posting thread
// (a share thread, the delete worker), which waits: completions reach the controller through its
// main-thread operations, and the batch alert runs on the GUI thread before the worker goes on. The
// owner stops the threads that post before it destroys the monitor.
class ShareMonitor : public QObject {
  Q_OBJECT
 public:
  // `observer` and `presenter` must outlive the monitor; `uploadDisplay` may be null (no launcher)
  // and can be set later.
  ShareMonitor(ShareManagerObserver &observer, ShareMonitorPresenter &presenter,
               ShareMonitorUploadDisplay *uploadDisplay = nullptr, QObject *parent = nullptr);
  ~ShareMonitor() override;
  ShareMonitor(const ShareMonitor &) = delete;
  ShareMonitor &operator=(const ShareMonitor &) = delete;

  void setObserver(ShareManagerObserver &observer) { mObserver = &observer; }

  // GUI thread: the overall progress (least advanced upload, 100 when none), as last shown.
  int overallProgress() const;
  // GUI thread: the answer to the last batch alert (none before the first, or when no alert was
  // needed).
  std::optional<ShareMonitorPresenter::BatchDeleteChoice> sharedDialogResult() const { return mSharedDialogResult; }

 private:
  struct Batch {
    QList<CaptureInfo::Ptr> captures;
    QList<CaptureInfo::Ptr> failed;
    BatchDeleteFailureInfo failureInfo;
  };

  // Posting thread.
  void shareCompletedSuccessfully(const Notification &notification);
  void deleteCompletedSuccessfully(const Notification &notification);
  void batchDeleteEnded(const Notification &notification);

  // GUI thread.
  void shareFailed(const Notification &notification);
  void shareUpdateProgress(const Notification &notification);
  void shareUpdateProgressMessage(const Notification &notification);
  void deleteFailed(const Notification &notification);
  void batchDeleteBegan(const Notification &notification);
  void updateProgress(const CaptureInfo::Ptr &capture, const QString &destinationName, float percent,
                      qint64 bytesSent, qint64 totalSize);
  void actionCompleted(const CaptureInfo::Ptr &capture);
  void evaluateProgress();
  void displayPopup(const ShareError &error);
  void finishBatch();
  // Runs `fn` on the GUI thread while the monitor lives.
  void onGuiThread(std::function<void(ShareMonitor &)> fn, MainThread::Wait wait = MainThread::Wait::No);

  ShareManagerObserver *mObserver;
  ShareMonitorPresenter &mPresenter;
  ShareMonitorUploadDisplay *mUploadDisplay;
  std::map<qint64, float> mProgressValues;   // upload id -> percent; GUI thread
  std::optional<Batch> mBatch;               // GUI thread
  std::optional<ShareMonitorPresenter::BatchDeleteChoice> mSharedDialogResult;
  int mOverallProgress = 100;
};

}  // namespace vesk
