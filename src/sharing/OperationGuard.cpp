#include "sharing/OperationGuard.h"

#include "core/Localization.h"
#include "log/HVLog.h"

namespace vesk {

bool OperationGuard::prepareShare() {
  if (mCurrentlySharing.exchange(true)) return false;
  mShareShouldCancel = false;
  return true;
}

void OperationGuard::cancel() {
  std::stop_source running;
  {
    // Under the lock a share waiting for the handler checks it with, so the wait hears it.
    std::lock_guard lock(mMutex);
    mShareShouldCancel = true;
    running = mShareStop;
  }
  mEnded.notify_all();
  // Outside the lock: the token's callbacks abort transfers and close windows.
  running.request_stop();
}

std::optional<QString> OperationGuard::requestCancel() {
  {
    std::lock_guard lock(mMutex);
    if (mOperation == Operation::Share) {
      if (mSucceeded) {
        return localizedString("The upload has finished; it can no longer be stopped.", "Vesk");
      }
      if (!mStopRefusal.isEmpty()) return mStopRefusal;
    }
    // Set under the lock that claims a success, so a share either stops or says it cannot.
    mShareShouldCancel = true;
  }
  cancel();
  return std::nullopt;
}

bool OperationGuard::refuseStops(const QString &reason) {
  std::lock_guard lock(mMutex);
  if (mShareShouldCancel) return false;
  mStopRefusal = reason;
  return true;
}

std::stop_token OperationGuard::shareStopToken() const {
  std::lock_guard lock(mMutex);
  return mShareStop.get_token();
}

std::optional<OperationGuard::Id> OperationGuard::acquire(Operation operation,
                                                          std::stop_token stop) {
  std::unique_lock lock(mMutex);
  // A share that is stopped while a delete of this handler runs ends at once.
  const auto stopped = [&] { return operation == Operation::Share && mShareShouldCancel; };
  if (!mEnded.wait(lock, stop, [&] { return mOperation == Operation::None || stopped(); }) ||
      (mOperation != Operation::None && stopped()))
    return std::nullopt;
  mOperation = operation;
  mOutcomeReported = false;
  mSucceeded = false;
  mStopRefusal.clear();
  if (operation == Operation::Share) {
    mShareStop = std::stop_source();
    if (mShareShouldCancel) mShareStop.request_stop();
  }
  return ++mId;
}

bool OperationGuard::claimOutcome(Operation operation, const char *what, bool *succeeded) {
  std::lock_guard lock(mMutex);
  if (mOperation != operation || mOutcomeReported) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing,
                    "%s reported outside its operation or a second time; dropped", what);
    return false;
  }
  mOutcomeReported = true;
  if (succeeded) *succeeded = mSucceeded = !mShareShouldCancel;
  return true;
}

std::optional<OperationGuard::Operation> OperationGuard::unreported(Id id) {
  std::lock_guard lock(mMutex);
  // A later operation may already have started once this one reported.
  if (mId != id || mOperation == Operation::None || mOutcomeReported) return std::nullopt;
  return mOperation;
}

void OperationGuard::end() {
  {
    std::lock_guard lock(mMutex);
    mOperation = Operation::None;
    mShareStop = std::stop_source(std::nostopstate);
  }
  mEnded.notify_all();
}

void OperationGuard::endDelete(DeleteResult result) {
  {
    std::lock_guard lock(mMutex);
    mLastDelete = {mId, std::move(result)};
  }
  end();
}

std::optional<OperationGuard::DeleteResult> OperationGuard::waitForDelete(Id id,
                                                                          std::stop_token stop) {
  std::unique_lock lock(mMutex);
  // Ended once the handler has moved on: free, or already running a later operation.
  if (!mEnded.wait(lock, stop, [&] { return mId != id || mOperation == Operation::None; }))
    return std::nullopt;
  return mLastDelete.first == id ? std::optional(mLastDelete.second) : std::nullopt;
}

}  // namespace vesk
