#include "sharing/ShareMonitor.h"

#include <QPointer>
#include <algorithm>
#include <cmath>
#include <ranges>

#include "capturekit/HVLog.h"
#include "core/Localization.h"
#include "core/NotificationNames.h"
#include "platform/MainThread.h"
#include "sharing/Profile.h"
#include "sharing/ShareFailureMessageFactory.h"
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

QVariantMap errorOf(const Notification &notification) {
  return notification.userInfo.value(ShareHandlerBase::kError).toMap();
}

QString errorText(const QVariantMap &error, const char *key) { return error.value(QString::fromLatin1(key)).toString(); }

}  // namespace

ShareMonitor::ShareMonitor(ShareManagerObserver &observer, ShareMonitorPresenter &presenter,
                           ShareMonitorUploadDisplay *uploadDisplay, QObject *parent)
    : QObject(parent), mObserver(&observer), mPresenter(presenter), mUploadDisplay(uploadDisplay) {
  NotificationCenter &center = NotificationCenter::defaultCenter();
  const auto observe = [this, &center](const char *name, void (ShareMonitor::*handler)(const Notification &)) {
    center.addObserver(QString::fromLatin1(name),
                       [this, handler](const Notification &notification) { (this->*handler)(notification); },
                       nullptr, this);
  };
  observe(SHShareCompletedSuccessfully, &ShareMonitor::shareCompletedSuccessfully);
  observe(SHShareFailed, &ShareMonitor::shareFailed);
  observe(SHShareUpdateProgress, &ShareMonitor::shareUpdateProgress);
  observe(SHDeleteCompletedSuccessfully, &ShareMonitor::deleteCompletedSuccessfully);
  observe(SHDeleteFailed, &ShareMonitor::deleteFailed);
  observe(SHShareUpdateWithMessage, &ShareMonitor::shareUpdateProgressMessage);
  observe(SMBatchDeleteBegan, &ShareMonitor::batchDeleteBegan);
  observe(SMBatchDeleteEnded, &ShareMonitor::batchDeleteEnded);
}

ShareMonitor::~ShareMonitor() { NotificationCenter::defaultCenter().removeOwner(this); }

void ShareMonitor::cancelUploads() {
  NotificationCenter::defaultCenter().post(QString::fromLatin1(SHShareCanceled), this);
}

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
  const float percent = info.value(ShareHandlerBase::kProgress).toFloat();
  const qint64 bytesSent = info.value(ShareHandlerBase::kBytesSent).toLongLong();
  const qint64 totalSize = info.value(ShareHandlerBase::kTotalSize).toLongLong();
  const QString destination = destinationNameOf(notification);
  onGuiThread([=](ShareMonitor &monitor) {
    monitor.updateProgress(capture, destination, percent, bytesSent, totalSize);
  });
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
  const QString message = notification.userInfo.value(ShareHandlerBase::kMessage).toString();
  onGuiThread([=](ShareMonitor &monitor) {
    if (monitor.mUploadDisplay) {
      monitor.mUploadDisplay->showUploadProgressMessage(message, capture);
    }
  });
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
  const CaptureInfo::Ptr capture = captureOf(notification);
  const QVariantMap error = errorOf(notification);
  HVLogWithPrefix(LogCategory::Sharing, "Share failed: %s", qPrintable(errorText(error, "errorTitle")));
  onGuiThread([capture, error](ShareMonitor &monitor) {
    monitor.actionCompleted(capture);
    const QVariant type = error.value(QStringLiteral("errorType"));
    if (type.isValid() && type.toInt() == ShareFailureMessageFactory::kErrorTypeLoginCancelled) {
      monitor.mPresenter.showAlertMessage(errorText(error, "errorMessage"), errorText(error, "errorTitle"));
    } else {
      monitor.displayPopup(error);
    }
  });
}

void ShareMonitor::displayPopup(const QVariantMap &error) {
  QString title = errorText(error, "errorTitle");
  if (title.isEmpty()) {
    title = QStringLiteral("Share Failure");
  }
  mPresenter.displayFailureToast(title, errorText(error, "errorMessage"));
}

void ShareMonitor::batchDeleteBegan(const Notification &notification) {
  QList<CaptureInfo::Ptr> captures;
  for (const QVariant &entry : notification.userInfo.value(ShareManager2::kCapturesSet).toList()) {
    if (auto capture = entry.value<CaptureInfo::Ptr>()) {
      captures.append(capture);
    }
  }
  onGuiThread([captures](ShareMonitor &monitor) {
    monitor.mBatch = Batch{captures, {},
                           BatchDeleteFailureInfo::batchDeleteFailureInfoWithTotalCount(int(captures.size()))};
  });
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
  const QVariantMap error = errorOf(notification);
  onGuiThread([capture, error](ShareMonitor &monitor) {
    if (monitor.mBatch && capture) {
      monitor.mBatch->failed.append(capture);
      monitor.mBatch->failureInfo.addFailureItem(capture->title(), errorText(error, "errorTitle"),
                                                 errorText(error, "errorMessage"));
    }
    monitor.actionCompleted(capture);
  });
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
  mSharedDialogResult = mPresenter.runBatchDeleteAlert(alert->title, alert->informativeText);
  if (mSharedDialogResult == ShareMonitorPresenter::BatchDeleteChoice::Delete) {
    for (const CaptureInfo::Ptr &capture : batch->failed) {
      mObserver->deleteItemWithCapture(capture);
    }
  }
}

}  // namespace vesk
