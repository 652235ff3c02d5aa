/*
 * Runs each share and delete of a destination under an OperationGuard, reports their outcomes as
 * notifications, and ties failed or stopped shares to the ShareInFlight journal. runShare and
 * runDelete acquire the guard, call the destination's virtual share() or deleteWithProfile()
 * through runGuardedStep, and then let finishGuard report an unknown error when no outcome was
 * claimed. Each outcome method first calls claimOutcome and returns at once when it is refused. A
 * share failure passes through mInFlight.endFailed, whose returned error is what gets posted.
 * ShareInFlight is given callbacks into the virtual findRemoteCopies and removeRemoteCopy, so it
 * uses a destination's overrides.
 */
#include "sharing/ShareHandlerBase.h"

#include "core/NotificationNames.h"
#include "log/HVLog.h"
#include "platform/NotificationCenter.h"
#include "sharing/ClipboardImageResultType.h"
#include "sharing/ClipboardStringResultType.h"
#include "sharing/DeleteFailureMessageFactory.h"
#include "sharing/GuardedStep.h"
#include "sharing/ShareFailureMessageFactory.h"

namespace vesk {

ShareHandlerBase::ShareHandlerBase()
    : mInFlight({[this](const ShareJournal::Entry &entry, const Profile::Ptr &profile,
                        std::stop_token stop) {
                   return findRemoteCopies(entry, profile, std::move(stop));
                 },
                 [this](const QVariantMap &identity, const Profile::Ptr &profile,
                        std::stop_token stop) {
                   return removeRemoteCopy(identity, profile, std::move(stop));
                 }}) {}

QVariantMap ShareHandlerBase::failureInfo(const ShareError &error) {
  // Both forms go into one user info: the dictionary for display, and the ShareError itself, which
  // Q_DECLARE_METATYPE lets QVariant hold.
  return {{kError, error.toDictionary()}, {kShareError, QVariant::fromValue(error)}};
}

void ShareHandlerBase::runShare(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
                                std::stop_token stop) {
  const std::optional<OperationGuard::Id> operation = mGuard.acquire(Operation::Share, stop);
  // No id means the guard was never held. The cancel is posted through postShareFailed, skipping
  // claimOutcome and mInFlight.endFailed.
  if (!operation) {
    postShareFailed(capture, profile, ShareFailureMessageFactory::uploadCanceledMessage());
    return;
  }
  // These checks run with the guard held, so they report through shareFailed and its claimOutcome;
  // share() is never called and finishGuard is not reached.
  if (!capture || !profile) {
    shareFailed(capture, profile, ShareFailureMessageFactory::unknownErrorMessage());
    return;
  }
  if (shareShouldCancel()) {
    shareFailed(capture, profile, ShareFailureMessageFactory::uploadCanceledMessage());
    return;
  }
  // Saved before share() runs: endFailed later gets mOperationStop, and a Stop accepted at the
  // last step restores the URL and profile info.
  mOperationStop = stop;
  mUrlBeforeShare = capture->url();
  mInfoBeforeShare = capture->profileSpecificInfo();
  runGuardedStep("share", [&] { share(capture, profile); });
  // Reached after share(); if the destination claimed no outcome, finishGuard reports the unknown
  // error, so a share() that says nothing still ends with one outcome.
  finishGuard(*operation, capture, profile);
}

std::optional<ShareHandlerBase::DeleteResult> ShareHandlerBase::runDelete(
    const CaptureInfo::Ptr &capture, const Profile::Ptr &profile, std::stop_token stop,
    const std::optional<ShareError> &immediateError) {
  const std::optional<OperationGuard::Id> operation = mGuard.acquire(Operation::Delete, stop);
  // A delete that never held the guard posts directly, skipping claimOutcome and endDelete. It
  // uses the delete factory's unknown error, not a cancel, and returns no result.
  if (!operation) {
    post(SHDeleteFailed, capture, profile,
         failureInfo(DeleteFailureMessageFactory::unknownErrorMessage()));
    return std::nullopt;
  }
  // immediateError takes precedence over a missing record or profile. Neither of these two
  // branches calls finishGuard, because deleteFailed has just claimed the outcome.
  if (immediateError) {
    deleteFailed(capture, profile, *immediateError);
  } else if (!capture || !profile) {
    deleteFailed(capture, profile, DeleteFailureMessageFactory::unknownErrorMessage());
  } else {
    runGuardedStep("delete", [&] { deleteWithProfile(capture, profile); });
    finishGuard(*operation, capture, profile);
  }
  // An outcome reported from another thread may still be on its way to the observers.
  return mGuard.waitForDelete(*operation, stop);
}

void ShareHandlerBase::finishGuard(OperationGuard::Id id, const CaptureInfo::Ptr &capture,
                                   const Profile::Ptr &profile) {
  // A value here means the operation is still open; the log line names whether it was a share or a
  // delete.
  const std::optional<Operation> operation = mGuard.unreported(id);
  if (!operation) return;
  HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing,
                  "%s ended without reporting an outcome",
                  *operation == Operation::Share ? "share" : "delete");
  if (*operation == Operation::Share)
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
  // ResultTypeKind::None falls through to nullptr, which shareCompletedSuccessfully checks before
  // it uses the result.
  return nullptr;
}

void ShareHandlerBase::shareCompletedSuccessfully(const CaptureInfo::Ptr &capture,
                                                  const Profile::Ptr &profile) {
  bool succeeded = false;
  // A refused claim drops this report entirely; otherwise succeeded tells whether the success
  // stands.
  if (!mGuard.claimOutcome(Operation::Share, "shareCompletedSuccessfully", &succeeded)) return;
  if (!succeeded) {
    // A Stop was accepted while the last step ran: what this share put online goes again, and
    // the share ends as the user asked.
    HVLogWithPrefix(LogCategory::Sharing, "A share stopped as it finished is undone");
    if (capture) {
      // The copy this share made is given to assumeRemoteCopy before the record is rolled back, so
      // endFailed below sees it as something to remove.
      mInFlight.assumeRemoteCopy(capture->profileSpecificInfo());
      capture->setUrl(mUrlBeforeShare);
      capture->setProfileSpecificInfo(mInfoBeforeShare);
    }
    const ShareError cancelled = ShareFailureMessageFactory::uploadCanceledMessage();
    // The error endFailed returns is posted, not necessarily the cancel built above; end() comes
    // after the post.
    postShareFailed(capture, profile, mInFlight.endFailed(profile, cancelled, mOperationStop));
    mGuard.end();
    return;
  }
  // Only with both a record and a profile are the result type run and the shared flags set;
  // otherwise the success is still posted, without the missing key.
  if (capture && profile) {
    runGuardedStep("result type", [&] {
      if (auto result = makeResultType(profile->resultType()))
        result->handleResult(profile->generateResultTypeDictionary(*capture));
    });
    // Set before post(), so observers of the success notification see the record marked shared.
    capture->setIsAlreadyShared(true);
    capture->setIsSharedToInternet(profile->requiresInternetAccess());
  }
  // shareEnded comes before posting, in the same order as postShareFailed; end() comes last, after
  // the journal is told.
  mGuard.shareEnded();
  post(SHShareCompletedSuccessfully, capture, profile);
  // The history has recorded the share (its observer runs before post() returns).
  mInFlight.endSucceeded();
  mGuard.end();
}

void ShareHandlerBase::shareFailed(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
                                   const ShareError &error) {
  if (!mGuard.claimOutcome(Operation::Share, "shareFailed")) return;
  // The journal goes first: endFailed settles what arrived and picks the error that is shown.
  postShareFailed(capture, profile, mInFlight.endFailed(profile, error, mOperationStop));
  mGuard.end();
}

void ShareHandlerBase::postShareFailed(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
                                       const ShareError &error) {
  mGuard.shareEnded();
  post(SHShareFailed, capture, profile, failureInfo(error));
}

void ShareHandlerBase::shareUpdateProgress(const CaptureInfo::Ptr &capture,
                                           const Profile::Ptr &profile, float progressPercent,
                                           qint64 bytesSent, qint64 totalSize) {
  // Progress takes no claim and no guard, so it is posted whenever it is called, even after an
  // outcome.
  post(SHShareUpdateProgress, capture, profile,
       {{kProgress, progressPercent}, {kBytesSent, bytesSent}, {kTotalSize, totalSize}});
}

void ShareHandlerBase::shareUpdateProgressMessage(const QString &message,
                                                  const CaptureInfo::Ptr &capture,
                                                  const Profile::Ptr &profile) {
  post(SHShareUpdateWithMessage, capture, profile, {{kMessage, message}});
}

std::expected<std::vector<QVariantMap>, ShareError> ShareHandlerBase::findRemoteCopies(
    const ShareJournal::Entry &, const Profile::Ptr &, std::stop_token) {
  // The default reports that the service holds no copy, rather than an error.
  return std::vector<QVariantMap>();
}

std::expected<void, ShareError> ShareHandlerBase::removeRemoteCopy(const QVariantMap &,
                                                                   const Profile::Ptr &,
                                                                   std::stop_token) {
  // The default removes nothing and always fails with the delete factory's unknown error.
  return std::unexpected(DeleteFailureMessageFactory::unknownErrorMessage());
}

ShareHandlerBase::Settlement ShareHandlerBase::settleShareInFlight(
    const ShareJournal::Entry &entry, const Profile::Ptr &profile, const KnownCopy &known,
    std::stop_token stop, bool lateCopyPossible) {
  // Settling takes the guard's Delete slot, so it waits like a delete. If the guard is not
  // acquired, it returns an unsettled Settlement with a reason and touches nothing.
  if (!mGuard.acquire(Operation::Delete, stop))
    return {false, QStringLiteral("the program quit first")};
  // Set first, so operationStopToken() gives the overrides this settlement's stop; mGuard.end()
  // closes the slot without any claim or post.
  mOperationStop = stop;
  const Settlement settlement = mInFlight.settle(entry, profile, known, stop, lateCopyPossible);
  mGuard.end();
  return settlement;
}

void ShareHandlerBase::deleteCompletedSuccessfully(const CaptureInfo::Ptr &capture,
                                                   const Profile::Ptr &profile) {
  if (!mGuard.claimOutcome(Operation::Delete, "deleteCompletedSuccessfully")) return;
  post(SHDeleteCompletedSuccessfully, capture, profile);
  // endDelete hands the result to runDelete's waitForDelete: an empty expected for a success, or
  // the error from deleteFailed.
  mGuard.endDelete({});
}

void ShareHandlerBase::deleteFailed(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
                                    const ShareError &error) {
  if (!mGuard.claimOutcome(Operation::Delete, "deleteFailed")) return;
  post(SHDeleteFailed, capture, profile, failureInfo(error));
  mGuard.endDelete(std::unexpected(error));
}

void ShareHandlerBase::post(const char *name, const CaptureInfo::Ptr &capture,
                            const Profile::Ptr &profile, QVariantMap userInfo) {
  // A missing record or profile leaves out its own key only; the rest is still delivered.
  if (capture) userInfo.insert(kCaptureInfo, QVariant::fromValue(capture));
  if (profile) userInfo.insert(kProfile, QVariant::fromValue(profile));
  // The handler is the notification's object, so observers can tell handlers apart.
  NotificationCenter::defaultCenter().post(QString::fromLatin1(name), this, userInfo);
}

}  // namespace vesk
