#include "sharing/ShareHandlerBase.h"

#include <QMessageBox>
#include <exception>

#include "core/NotificationNames.h"
#include "log/HVLog.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "sharing/ClipboardImageResultType.h"
#include "sharing/ClipboardStringResultType.h"
#include "sharing/DeleteFailureMessageFactory.h"
#include "sharing/PasswordKeeper.h"
#include "sharing/ShareFailureMessageFactory.h"
#include "widgets/WindowTitles.h"

namespace vesk {

namespace {

// Runs one step of a destination; an exception is logged and reported by the caller's guard.
template <typename Step>
void runGuarded(const char *what, Step &&step) {
  try {
    step();
  } catch (const std::exception &e) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "%s threw: %s", what, e.what());
  } catch (...) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "%s threw an unknown exception",
                    what);
  }
}

}  // namespace

PasswordKeeper::Lookup ShareHandlerBase::passwordForHost(const QString &host, const QString &user,
                                                         const QString &shareType) {
  PasswordKeeper::Lookup found = PasswordKeeper::passwordForHost(host, user, shareType);
  // A desktop without a keyring keeps no password: the destination asks for one, as when none is
  // stored. A keyring that failed or stayed locked is still an error the user is told about.
  if (!found && found.error().kind == KeychainError::Kind::Unavailable) {
    HVLogWithPrefix(LogCategory::Sharing,
                    "No keyring on this desktop (%s); asking for the password",
                    qPrintable(found.error().message));
    return std::optional<QString>();
  }
  return found;
}

std::expected<void, KeychainError> ShareHandlerBase::savePassword(const QString &password,
                                                                  const QString &host,
                                                                  const QString &user,
                                                                  const QString &shareType) {
  return PasswordKeeper::savePasswordToKeychain(password, host, user, shareType);
}

QVariantMap ShareHandlerBase::failureInfo(const ShareError &error) {
  return {{kError, error.toDictionary()}, {kShareError, QVariant::fromValue(error)}};
}

void ShareHandlerBase::cancelShare() { mShareShouldCancel = true; }

bool ShareHandlerBase::prepareShare() {
  if (mCurrentlySharing.exchange(true)) return false;
  mShareShouldCancel = false;
  return true;
}

void ShareHandlerBase::beginShare(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
  if (!prepareShare()) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing,
                    "beginShare: the handler is already sharing; share refused");
    return;
  }
  runShare(capture, profile);
}

void ShareHandlerBase::runShare(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
                                std::stop_token stop) {
  const std::optional<OperationId> operation = acquireOperation(Operation::Share, stop);
  if (!operation) {
    postShareFailed(capture, profile, ShareFailureMessageFactory::uploadCanceledMessage());
    return;
  }
  if (!capture || !profile) {
    shareFailed(capture, profile, ShareFailureMessageFactory::unknownErrorMessage());
    return;
  }
  if (mShareShouldCancel) {
    shareFailed(capture, profile, ShareFailureMessageFactory::uploadCanceledMessage());
    return;
  }
  runGuarded("share", [&] { share(capture, profile); });
  finishGuard(*operation, capture, profile);
}

std::optional<ShareHandlerBase::DeleteResult> ShareHandlerBase::runDelete(
    const CaptureInfo::Ptr &capture, const Profile::Ptr &profile, std::stop_token stop,
    const std::optional<ShareError> &immediateError) {
  const std::optional<OperationId> operation = acquireOperation(Operation::Delete, stop);
  if (!operation) {
    post(SHDeleteFailed, capture, profile,
         failureInfo(DeleteFailureMessageFactory::unknownErrorMessage()));
    return std::nullopt;
  }
  if (immediateError) {
    deleteFailed(capture, profile, *immediateError);
  } else if (!capture || !profile) {
    deleteFailed(capture, profile, DeleteFailureMessageFactory::unknownErrorMessage());
  } else {
    runGuarded("delete", [&] { deleteWithProfile(capture, profile); });
    finishGuard(*operation, capture, profile);
  }
  return waitForDelete(*operation, stop);
}

std::optional<ShareHandlerBase::DeleteResult> ShareHandlerBase::waitForDelete(
    OperationId id, std::stop_token stop) {
  std::unique_lock lock(mOperationMutex);
  // Ended once the handler has moved on: free, or already running a later operation.
  if (!mOperationEnded.wait(lock, stop,
                            [&] { return mOperationId != id || mOperation == Operation::None; }))
    return std::nullopt;
  return mLastDelete.first == id ? std::optional(mLastDelete.second) : std::nullopt;
}

void ShareHandlerBase::outcomeWillFollow() {
  std::lock_guard lock(mOperationMutex);
  mOutcomeWillFollow = true;
}

std::optional<ShareHandlerBase::OperationId> ShareHandlerBase::acquireOperation(
    Operation operation, std::stop_token stop) {
  std::unique_lock lock(mOperationMutex);
  if (!mOperationEnded.wait(lock, stop, [this] { return mOperation == Operation::None; }))
    return std::nullopt;
  mOperation = operation;
  mOutcomeReported = false;
  mOutcomeWillFollow = false;
  return ++mOperationId;
}

bool ShareHandlerBase::claimOutcome(Operation operation, const char *what) {
  std::lock_guard lock(mOperationMutex);
  if (mOperation != operation || mOutcomeReported) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing,
                    "%s reported outside its operation or a second time; dropped", what);
    return false;
  }
  mOutcomeReported = true;
  return true;
}

void ShareHandlerBase::endOperation() {
  {
    std::lock_guard lock(mOperationMutex);
    mOperation = Operation::None;
  }
  mOperationEnded.notify_all();
}

void ShareHandlerBase::finishGuard(OperationId id, const CaptureInfo::Ptr &capture,
                                   const Profile::Ptr &profile) {
  Operation operation = Operation::None;
  {
    std::lock_guard lock(mOperationMutex);
    // A later operation may already have started once this one reported.
    if (mOperationId != id || mOperation == Operation::None || mOutcomeReported ||
        mOutcomeWillFollow)
      return;
    operation = mOperation;
  }
  HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing,
                  "%s ended without reporting an outcome",
                  operation == Operation::Share ? "share" : "delete");
  if (operation == Operation::Share)
    shareFailed(capture, profile, ShareFailureMessageFactory::unknownErrorMessage());
  else
    deleteFailed(capture, profile, DeleteFailureMessageFactory::unknownErrorMessage());
}

std::unique_ptr<ResultTypeBase> ShareHandlerBase::makeResultType(ResultTypeKind kind) {
  switch (kind) {
    case ResultTypeKind::ClipboardString:
      return std::make_unique<ClipboardStringResultType>();
    case ResultTypeKind::ClipboardImage:
      return std::make_unique<ClipboardImageResultType>();
    case ResultTypeKind::None:
      break;
  }
  return nullptr;
}

void ShareHandlerBase::shareCompletedSuccessfully(const CaptureInfo::Ptr &capture,
                                                  const Profile::Ptr &profile) {
  if (!claimOutcome(Operation::Share, "shareCompletedSuccessfully")) return;
  if (capture && profile) {
    runGuarded("result type", [&] {
      if (auto result = makeResultType(profile->resultType()))
        result->handleResult(profile->generateResultTypeDictionary(*capture));
    });
    capture->setIsAlreadyShared(true);
    capture->setIsSharedToInternet(profile->requiresInternetAccess());
  }
  mCurrentlySharing = false;
  post(SHShareCompletedSuccessfully, capture, profile);
  endOperation();
}

void ShareHandlerBase::shareFailed(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
                                   const ShareError &error) {
  if (!claimOutcome(Operation::Share, "shareFailed")) return;
  postShareFailed(capture, profile, error);
  endOperation();
}

void ShareHandlerBase::postShareFailed(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
                                       const ShareError &error) {
  mCurrentlySharing = false;
  post(SHShareFailed, capture, profile, failureInfo(error));
}

void ShareHandlerBase::shareUpdateProgress(const CaptureInfo::Ptr &capture,
                                           const Profile::Ptr &profile, float progressPercent,
                                           qint64 bytesSent, qint64 totalSize) {
  post(SHShareUpdateProgress, capture, profile,
       {{kProgress, progressPercent}, {kBytesSent, bytesSent}, {kTotalSize, totalSize}});
}

void ShareHandlerBase::shareUpdateProgressMessage(const QString &message,
                                                  const CaptureInfo::Ptr &capture,
                                                  const Profile::Ptr &profile) {
  post(SHShareUpdateWithMessage, capture, profile, {{kMessage, message}});
}

void ShareHandlerBase::deleteCompletedSuccessfully(const CaptureInfo::Ptr &capture,
                                                   const Profile::Ptr &profile) {
  if (!claimOutcome(Operation::Delete, "deleteCompletedSuccessfully")) return;
  post(SHDeleteCompletedSuccessfully, capture, profile);
  endDelete({});
}

void ShareHandlerBase::deleteFailed(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
                                    const ShareError &error) {
  if (!claimOutcome(Operation::Delete, "deleteFailed")) return;
  post(SHDeleteFailed, capture, profile, failureInfo(error));
  endDelete(std::unexpected(error));
}

void ShareHandlerBase::endDelete(DeleteResult result) {
  {
    std::lock_guard lock(mOperationMutex);
    mLastDelete = {mOperationId, std::move(result)};
  }
  endOperation();
}

void ShareHandlerBase::post(const char *name, const CaptureInfo::Ptr &capture,
                            const Profile::Ptr &profile, QVariantMap userInfo) {
  // A missing record or profile leaves out its own key only; the rest is still delivered.
  if (capture) userInfo.insert(kCaptureInfo, QVariant::fromValue(capture));
  if (profile) userInfo.insert(kProfile, QVariant::fromValue(profile));
  NotificationCenter::defaultCenter().post(QString::fromLatin1(name), this, userInfo);
}

void ShareHandlerBase::displayAlertMessage(const QVariantMap &messages) {
  const QString messageText = messages.value(QStringLiteral("messageText")).toString();
  const QString informativeText = messages.value(QStringLiteral("informativeText")).toString();
  MainThread::run(
      [messageText, informativeText] {
        QMessageBox alert(QMessageBox::Warning, QString(), messageText, QMessageBox::Ok);
        WindowTitles::name(alert, QStringLiteral("ShareHandlerAlert"));
        alert.setInformativeText(informativeText);
        alert.show();
        alert.raise();
        alert.activateWindow();
        alert.exec();
      },
      MainThread::Wait::Yes);
}

QString ShareHandlerBase::makeCodeFrom(const QString &codeTemplate, const QVariantMap &info) {
  // One pass over the template: a value put in is never searched again, so a title or a name that
  // happens to contain a placeholder arrives as written.
  QString code;
  code.reserve(codeTemplate.size());
  const QStringView rest(codeTemplate);
  qsizetype at = 0;
  while (at < rest.size()) {
    const QString *placeholder = nullptr;
    QString value;
    for (auto it = info.cbegin(); it != info.cend(); ++it) {
      // An empty key would match everywhere; the longest key wins where keys overlap.
      if (it.key().isEmpty() || !rest.mid(at).startsWith(it.key())) continue;
      if (!placeholder || it.key().size() > placeholder->size()) {
        placeholder = &it.key();
        value = it.value().toString();
      }
    }
    if (placeholder) {
      code += value;
      at += placeholder->size();
    } else {
      code += rest.at(at);
      ++at;
    }
  }
  return code;
}

}  // namespace vesk
