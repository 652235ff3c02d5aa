#include "sharing/ShareMonitor.h"

#include <QPointer>
#include <algorithm>
#include <cmath>
#include <ranges>

#include "core/Localization.h"
#include "core/NotificationNames.h"
#include "log/HVLog.h"
#include "platform/MainThread.h"
#include "sharing/Profile.h"
#include "sharing/ShareError.h"
#include "sharing/ShareHandlerBase.h"
#include "sharing/ShareManager2.h"
#include "sharing/ShareManagerObserver.h"
#include "sharing/ShareMonitorBatchAlert.h"
#include "sharing/ShareMonitorUploadDisplay.h"

namespace vesk {

namespace {

// Names uploads in the upload display; taken on an upload's first progress report. GUI thread.
qint64 gNextUploadId = 0;

CaptureInfo::Ptr captureOf(const Notification &notification) {
  return notification.userInfo.value(ShareHandlerBase::kCaptureInfo).value<CaptureInfo::Ptr>();
}

QString destinationNameOf(const Notification &notification) {
  const auto profile = notification.userInfo.value(ShareHandlerBase::kProfile).value<Profile::Ptr>();
  return profile ? profile->profileName() : QString();
}

// The failure a share handler reported (ShareHandlerBase posts the value beside its dictionary
// form); an unknown failure when a poster left it out.
ShareError errorOf(const Notification &notification) {
  const QVariant error = notification.userInfo.value(ShareHandlerBase::kShareError);
  return error.canConvert<ShareError>() ? error.value<ShareError>() : ShareError{};
}

}  // namespace

ShareMonitor::ShareMonitor(ShareManagerObserver &observer, ShareMonitorPresenter &presenter,
                           ShareMonitorUploadDisplay *uploadDisplay, QObject *parent)
    : QObject(parent), mObserver(&observer), mPresenter(presenter), mUploadDisplay(uploadDisplay) {
  NotificationCenter &center = NotificationCenter::defaultCenter();
  using Delivery = NotificationCenter::Delivery;
  const auto observe = [this, &center](const char *name, void (ShareMonitor::*handler)(const Notification &),
                                       Delivery delivery) {
    center.addObserver(QString::fromLatin1(name),
                       [this, handler](const Notification &notification) { (this->*handler)(notification); },
                       nullptr, this, delivery);
  };
  // Reports that only change what is shown arrive on the GUI thread; the poster goes on.
  observe(SHShareUpdateProgress, &ShareMonitor::shareUpdateProgress, Delivery::MainThread);
  observe(SHShareUpdateWithMessage, &ShareMonitor::shareUpdateProgressMessage, Delivery::MainThread);
  observe(SHShareFailed, &ShareMonitor::shareFailed, Delivery::MainThread);
  observe(SHDeleteFailed, &ShareMonitor::deleteFailed, Delivery::MainThread);
  observe(SMBatchDeleteBegan, &ShareMonitor::batchDeleteBegan, Delivery::MainThread);
  // Outcomes the poster waits for: the controller's record of a share or a removal from the history,
  // and the user's answer to a batch's failures (so the next batch starts only afterwards).
  observe(SHShareCompletedSuccessfully, &ShareMonitor::shareCompletedSuccessfully, Delivery::PostingThread);
  observe(SHDeleteCompletedSuccessfully, &ShareMonitor::deleteCompletedSuccessfully, Delivery::PostingThread);
  observe(SMBatchDeleteEnded, &ShareMonitor::batchDeleteEnded, Delivery::PostingThread);
}

ShareMonitor::~ShareMonitor() { NotificationCenter::defaultCenter().removeOwner(this); }

int ShareMonitor::overallProgress() const { return mOverallProgress; }

void ShareMonitor::onGuiThread(std::function<void(ShareMonitor &)> fn, MainThread::Wait wait) {
  MainThread::run(
      [guard = QPointer<ShareMonitor>(this), fn = std::move(fn)] {
        if (guard) {
          fn(*guard);
        }
      },
      wait);
}

void ShareMonitor::shareUpdateProgress(const Notification &notification) {
  const CaptureInfo::Ptr capture = captureOf(notification);
  if (!capture) {
    return;
  }
  const QVariantMap &info = notification.userInfo;
  updateProgress(capture, destinationNameOf(notification), info.value(ShareHandlerBase::kProgress).toFloat(),
                 info.value(ShareHandlerBase::kBytesSent).toLongLong(),
                 info.value(ShareHandlerBase::kTotalSize).toLongLong());
}

void ShareMonitor::updateProgress(const CaptureInfo::Ptr &capture, const QString &destinationName, float percent,
                                  qint64 bytesSent, qint64 totalSize) {
  const std::optional<qint64> id = capture->uploadId();
  if (!id || !mProgressValues.contains(*id)) {
    const qint64 newId = gNextUploadId++;
    capture->setUploadId(newId);
    if (mUploadDisplay) {
      mUploadDisplay->registerUploadProgress(capture, destinationName);
      mUploadDisplay->showUploadProgress(0, 1, capture);
    }
  }
  mProgressValues[*capture->uploadId()] = percent;
  if (mUploadDisplay) {
    mUploadDisplay->showUploadProgress(bytesSent, totalSize, capture);
  }
  evaluateProgress();
}

void ShareMonitor::evaluateProgress() {
  float least = 100;
  if (!mProgressValues.empty()) {
    least = std::ranges::min(mProgressValues | std::views::values);
  }
  mOverallProgress = int(std::trunc(least));
  if (mUploadDisplay) {
    mUploadDisplay->showProgress(mOverallProgress);
  }
}

void ShareMonitor::shareUpdateProgressMessage(const Notification &notification) {
  const CaptureInfo::Ptr capture = captureOf(notification);
  if (mUploadDisplay && capture) {
    mUploadDisplay->showUploadProgressMessage(notification.userInfo.value(ShareHandlerBase::kMessage).toString(),
                                              capture);
  }
}

void ShareMonitor::actionCompleted(const CaptureInfo::Ptr &capture) {
  if (!capture) {
    return;
  }
  if (mUploadDisplay) {
    mUploadDisplay->unRegisterUploadProgress(capture);
  }
  if (const auto id = capture->uploadId()) {
    mProgressValues.erase(*id);
  }
  evaluateProgress();
}

void ShareMonitor::shareCompletedSuccessfully(const Notification &notification) {
  const CaptureInfo::Ptr capture = captureOf(notification);
  onGuiThread([capture](ShareMonitor &monitor) { monitor.actionCompleted(capture); });
  if (capture) {
    // Waits until the controller has recorded the result on the GUI thread.
    mObserver->shareCompletedMainThread(capture);
  }
}

void ShareMonitor::shareFailed(const Notification &notification) {
  const ShareError error = errorOf(notification);
  HVLogWithPrefix(LogCategory::Sharing, "Share failed: %s", qPrintable(error.title));
  const CaptureInfo::Ptr capture = captureOf(notification);
  actionCompleted(capture);
  if (capture) mObserver->shareFailed(capture);
  // A cancelled login is told in an alert (the capture stays in the history); the rest in a toast.
  // Once the program is ending nobody is left to answer the alert.
  if (error.kind == ShareError::Kind::LoginCancelled) {
    MainThread::askUser([&] { mPresenter.showAlertMessage(error.message, error.title); });
  } else {
    displayPopup(error);
  }
}

void ShareMonitor::displayPopup(const ShareError &error) {
  QString title = error.title;
  if (title.isEmpty()) {
    title = localizedString("Share Failure", "Vesk");
  }
  mPresenter.displayFailureToast(title, error.message);
}

void ShareMonitor::batchDeleteBegan(const Notification &notification) {
  QList<CaptureInfo::Ptr> captures;
  for (const QVariant &entry : notification.userInfo.value(ShareManager2::kCapturesSet).toList()) {
    if (auto capture = entry.value<CaptureInfo::Ptr>()) {
      captures.append(capture);
    }
  }
  mBatch = Batch{captures, {}, BatchDeleteFailureInfo::batchDeleteFailureInfoWithTotalCount(int(captures.size()))};
}

void ShareMonitor::deleteCompletedSuccessfully(const Notification &notification) {
  const CaptureInfo::Ptr capture = captureOf(notification);
  onGuiThread([capture](ShareMonitor &monitor) { monitor.actionCompleted(capture); });
  if (capture) {
    // The capture leaves the history at once; waits for the GUI thread.
    mObserver->deleteItemWithCaptureInfoMainThread(capture);
  }
}

void ShareMonitor::deleteFailed(const Notification &notification) {
  const CaptureInfo::Ptr capture = captureOf(notification);
  const ShareError error = errorOf(notification);
  if (mBatch && capture) {
    mBatch->failed.append(capture);
    mBatch->failureInfo.addFailureItem(capture->title(), error.title, error.message);
  }
  actionCompleted(capture);
}

void ShareMonitor::batchDeleteEnded(const Notification &) {
  // The delete worker waits for the user's answer, so the next batch starts only afterwards.
  onGuiThread([](ShareMonitor &monitor) { monitor.finishBatch(); }, MainThread::Wait::Yes);
}

void ShareMonitor::finishBatch() {
  // Taken out before the alert runs its own event loop, so nothing that arrives meanwhile can
  // change the batch being answered.
  std::optional<Batch> batch = std::exchange(mBatch, std::nullopt);
  if (!batch) {
    return;
  }
  const auto alert = ShareMonitorBatchAlert::generateDeleteFailureAlert(batch->failureInfo);
  if (!alert) {
    mSharedDialogResult.reset();
    return;
  }
  // Unanswered (the program is ending), the failed captures stay in the history, as with Cancel.
  mSharedDialogResult = ShareMonitorPresenter::BatchDeleteChoice::Cancel;
  MainThread::askUser([&] {
    mSharedDialogResult = mPresenter.runBatchDeleteAlert(alert->title, alert->informativeText);
  });
  if (mSharedDialogResult == ShareMonitorPresenter::BatchDeleteChoice::Delete) {
    for (const CaptureInfo::Ptr &capture : batch->failed) {
      mObserver->deleteItemWithCapture(capture);
    }
  }
}

}  // namespace vesk
