#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

#include "sharing/ShareError.h"

namespace vesk {

// One share or delete of a handler at a time, each with one outcome, and the Stop of its share:
// the bookkeeping of ShareHandlerBase, which keeps the handler contract on top of it. Any thread.
//
// A share owns one stop token from the moment it holds the handler until it ends
// (shareStopToken()): cancel() stops it, and the share hands it to every exchange and window it
// waits for. It is stopped from the start when the share was cancelled before it began.
class OperationGuard {
 public:
  enum class Operation { None, Share, Delete };
  using Id = std::uint64_t;
  // How a delete ended: nothing for a success, the error it reported for a failure.
  using DeleteResult = std::expected<void, ShareError>;

  // Marks the handler as sharing and clears an old cancel; false when a share is already in
  // progress.
  bool prepareShare();
  // The share's outcome has been reported.
  void shareEnded() { mCurrentlySharing = false; }
  bool currentlySharing() const { return mCurrentlySharing; }
  bool shareShouldCancel() const { return mShareShouldCancel; }

  // Marks the share as cancelled, wakes a share waiting for the handler and stops the share's
  // token.
  void cancel();
  // The upload window's Stop: nothing once the share will stop, else the reason it goes on (its
  // success was claimed, or refuseStops()).
  std::optional<QString> requestCancel();
  // From now on a Stop is refused with `reason`, until the operation ends; false when a Stop was
  // accepted first.
  bool refuseStops(const QString &reason);
  // The running share's stop token; one that never stops outside a share.
  std::stop_token shareStopToken() const;

  // Waits until no operation runs and starts `operation`; nothing when `stop` came first, or for
  // a share, a cancel while another operation runs.
  std::optional<Id> acquire(Operation operation, std::stop_token stop);
  // True for the first outcome of the running `operation`; later ones are dropped (and logged as
  // `what`). A share's success passes `succeeded`, set under the same lock: false when a Stop was
  // accepted first.
  bool claimOutcome(Operation operation, const char *what, bool *succeeded = nullptr);
  // The operation `id` when it still runs and has reported nothing.
  std::optional<Operation> unreported(Id id);
  // Frees the handler for the next operation, once the outcome has been posted, so observers see
  // outcomes in the order the operations ran.
  void end();
  // end() for a delete, keeping its result for waitForDelete().
  void endDelete(DeleteResult result);
  // Waits until the delete `id` has ended; its result, nothing when `stop` came first.
  std::optional<DeleteResult> waitForDelete(Id id, std::stop_token stop);

 private:
  std::atomic<bool> mShareShouldCancel = false;
  std::atomic<bool> mCurrentlySharing = false;

  mutable std::mutex mMutex;
  std::condition_variable_any mEnded;
  Operation mOperation = Operation::None;  // guarded
  Id mId = 0;                              // guarded
  bool mOutcomeReported = false;           // guarded
  bool mSucceeded = false;                 // the share's success was claimed; guarded
  QString mStopRefusal;                    // refuseStops(); guarded
  // The running share's; one without a stop state outside a share. Guarded.
  std::stop_source mShareStop{std::nostopstate};
  // The last delete's outcome, by its operation; guarded.
  std::pair<Id, DeleteResult> mLastDelete = {0, {}};
};

}  // namespace vesk
