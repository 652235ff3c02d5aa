#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>
#include <expected>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "core/CaptureInfo.h"
#include "sharing/OperationGuard.h"
#include "sharing/Profile.h"
#include "sharing/ShareError.h"
#include "sharing/ShareInFlight.h"
#include "sharing/ShareJournal.h"

namespace vesk {

class ResultTypeBase;

// The base of every share destination. A destination uploads (or copies) one capture in share()
// and removes it again in deleteWithProfile(), and reports everything through the base, which
// posts each report on the default NotificationCenter (object: the handler) on the calling thread.
//
// Contract: every share ends with exactly one shareCompletedSuccessfully() or shareFailed(), and
// every delete with exactly one deleteCompletedSuccessfully() or deleteFailed(), reported before
// share() or deleteWithProfile() returns (from any thread). The base enforces it: a share or
// delete that throws, or returns without reporting, is reported as failed with the unknown-error
// message; a second outcome of one operation is dropped. One operation runs at a time: a delete
// waits for a running share of the same handler and the other way round (OperationGuard).
class ShareHandlerBase {
 public:
  // User-info keys of the notifications.
  static inline const QString kCaptureInfo = QStringLiteral("captureInfo");
  static inline const QString kProfile = QStringLiteral("profile");
  // The failure as the user is shown it: the ShareError's dictionary form.
  static inline const QString kError = QStringLiteral("error");
  // The failure itself (a QVariant of ShareError), for code that acts on its kind.
  static inline const QString kShareError = QStringLiteral("shareError");
  static inline const QString kProgress = QStringLiteral("progress");
  static inline const QString kBytesSent = QStringLiteral("bytesSent");
  static inline const QString kTotalSize = QStringLiteral("totalSize");
  static inline const QString kMessage = QStringLiteral("message");

  ShareHandlerBase();
  virtual ~ShareHandlerBase() = default;
  ShareHandlerBase(const ShareHandlerBase &) = delete;
  ShareHandlerBase &operator=(const ShareHandlerBase &) = delete;

  // Asks the running share to stop: it reports the upload-cancelled failure at its next check,
  // and its stop token (shareStopToken()) is stopped, which ends the exchange and closes the
  // window it waits for. The share manager calls it directly when the program quits; a user's
  // Stop goes through requestCancel().
  void cancelShare() { mGuard.cancel(); }
  // The upload window's Stop, on the GUI thread. Nothing when the share will stop: it then ends
  // "Upload Cancelled" with nothing it put at the destination left there. The reason, and the
  // share goes on, when the program cannot honour it: the share has already succeeded, or it
  // passed a step that cannot be taken back (refuseStops()).
  std::optional<QString> requestCancel() { return mGuard.requestCancel(); }
  bool shareShouldCancel() const { return mGuard.shareShouldCancel(); }
  // From prepareShare() until the share's outcome has been reported.
  bool currentlySharing() const { return mGuard.currentlySharing(); }

  // Marks the handler as sharing and clears an old cancel. The share manager calls it under its
  // lock before the share thread starts, so a second press or a cancel in between is not lost.
  // False when a share is already in progress.
  bool prepareShare() { return mGuard.prepareShare(); }
  // Runs a prepared share on the calling (share) thread: waits for a running delete of this
  // handler, then share(), guarded as the contract says. A stop request while waiting ends the
  // share as cancelled.
  void runShare(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
                std::stop_token stop = {});

  // How a delete ended: nothing for a success, the error it reported for a failure.
  using DeleteResult = OperationGuard::DeleteResult;
  // Runs one delete on the calling thread (the delete worker), guarded as the contract says; waits
  // for a running share of this handler first. With `immediateError` the destination is not
  // contacted and the delete fails with that error at once. Returns once the delete has reported
  // its outcome, which it returns too. Nothing when a stop request ended the wait first.
  std::optional<DeleteResult> runDelete(const CaptureInfo::Ptr &capture,
                                        const Profile::Ptr &profile, std::stop_token stop = {},
                                        const std::optional<ShareError> &immediateError =
                                            std::nullopt);

  // Outcome and progress reports; any thread.
  void shareCompletedSuccessfully(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile);
  void shareFailed(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
                   const ShareError &error);
  void shareUpdateProgress(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
                           float progressPercent, qint64 bytesSent, qint64 totalSize);
  void shareUpdateProgressMessage(const QString &message, const CaptureInfo::Ptr &capture,
                                  const Profile::Ptr &profile);
  void deleteCompletedSuccessfully(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile);
  void deleteFailed(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
                    const ShareError &error);

  // The name unchanged; destinations that make file names override it.
  virtual QString validateAndCorrectFilename(const QString &name) const { return name; }

  using Settlement = ShareInFlight::Settlement;
  using KnownCopy = ShareInFlight::KnownCopy;
  // The copies the history's records held when the prepared share began: a look-up of a copy
  // whose reply was lost passes over them (a capture of the same title shared a moment before).
  // Set with prepareShare(), before the share thread starts.
  void setCopiesHeldByHistory(KnownCopy held) { mInFlight.setHeldByHistory(std::move(held)); }
  // Settles a share in flight that an earlier run or an ended share left in the journal, on the
  // calling thread (the share manager's worker), as a delete does: once no share or delete of
  // this handler runs, and without ever asking the user (a sign-in that needs the user keeps the
  // entry). Copies `known` to the history stay (`known` must be given); every other copy the share
  // made, or the look-up finds, is removed. While `lateCopyPossible` (its upload stopped sending
  // too recently) a look-up that finds nothing keeps the entry. Posts nothing.
  Settlement settleShareInFlight(const ShareJournal::Entry &entry, const Profile::Ptr &profile,
                                 const KnownCopy &known, std::stop_token stop,
                                 bool lateCopyPossible);
  // False while a share in flight is settled without the user: a destination that would ask for
  // a sign-in gives up instead.
  bool mayAskUser() const { return !mInFlight.settling(); }

  // The result-type object of a kind; nullptr for none.
  static std::unique_ptr<ResultTypeBase> makeResultType(ResultTypeKind kind);
  // The user info of a failure: "error" (the dictionary form) and "shareError" (the value).
  static QVariantMap failureInfo(const ShareError &error);

 protected:
  // Called on the share thread; must end with one share outcome (see the class comment).
  virtual void share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {}
  // Called on the delete worker; must end with one delete outcome.
  virtual void deleteWithProfile(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {}

  // The running share's stop token (share thread): stopped by cancelShare() (the user's Stop, a
  // quit), and from the start when the share was cancelled before it began. The share hands it to
  // every exchange it waits for and every window it shows (a stop callback closes the window).
  // Outside a share (a delete, a settlement) a token that never stops.
  std::stop_token shareStopToken() const { return mGuard.shareStopToken(); }
  // From now on a Stop is refused with `reason` (the step under way cannot be taken back); until
  // the share ends. False, and nothing changes, when a Stop was accepted already: the share then
  // ends cancelled instead.
  bool refuseStops(const QString &reason) { return mGuard.refuseStops(reason); }

  // The journal of shares in flight, kept by the share thread of a destination that puts the
  // capture online. Before the request that uploads goes out: an entry for the share, with what
  // findRemoteCopies() needs should the reply be lost. Until the share ends, the base answers for
  // the entry: a success removes it once reported (the history has recorded the share); a failure
  // or a cancel first removes what arrived (removeRemoteCopy(), after findRemoteCopies() when the
  // service never named the copy) and, when that fails or finds nothing yet, leaves the entry to
  // the share manager and tells the user so (a copy remains, or the upload is not confirmed).
  // A destination that names the copy before it uploads gives its identity here (`remote`, as
  // journalRemoteCopy() would), so the entry is written once.
  void journalUploadStarting(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
                             const QVariantMap &lookup, const QVariantMap &remote = {}) {
    mInFlight.uploadStarting(capture, profile, lookup, remote);
  }
  // The service named the copy: the keys the capture's record will hold.
  void journalRemoteCopy(const QVariantMap &identity) { mInFlight.remoteCopy(identity); }
  // The upload never reached the service whole: nothing is online, the entry goes.
  void journalNothingArrived() { mInFlight.nothingArrived(); }

  // The copies the service holds that may be the one the share `entry` names, found by the
  // entry's look-up values (its title and the time it began, say): their identities, the likeliest
  // first; none when the service has none; an error when it could not be asked. The default knows
  // no look-up. Calls end at `stop` (a quit), never at a cancel.
  virtual std::expected<std::vector<QVariantMap>, ShareError> findRemoteCopies(
      const ShareJournal::Entry &entry, const Profile::Ptr &profile, std::stop_token stop);
  // How long before the share began a look-up by time searches: the service's clock may be
  // behind ours by as much.
  static constexpr int kClockSlackSeconds = 60;
  // Removes the copy `identity` names (one the service no longer has counts as removed).
  virtual std::expected<void, ShareError> removeRemoteCopy(const QVariantMap &identity,
                                                           const Profile::Ptr &profile,
                                                           std::stop_token stop);
  // The running share's or settlement's stop: a quit.
  std::stop_token operationStopToken() const { return mOperationStop; }
  // The running share's entry (share thread); nothing before journalUploadStarting().
  const std::optional<ShareJournal::Entry> &journalEntry() const { return mInFlight.entry(); }
  // What a look-up found, without the copies a history record held when the share began: what is
  // left may be this share's. `identityOf` gives a found copy's identity.
  template <typename Found, typename IdentityOf = std::identity>
  std::vector<Found> copiesNoRecordHolds(std::vector<Found> found,
                                         IdentityOf identityOf = {}) const {
    return mInFlight.withoutHeldCopies(std::move(found), identityOf);
  }

 private:
  using Operation = OperationGuard::Operation;
  // Reports the unknown error when the operation `id` is still open without an outcome.
  void finishGuard(OperationGuard::Id id, const CaptureInfo::Ptr &capture,
                   const Profile::Ptr &profile);
  void postShareFailed(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
                       const ShareError &error);
  void post(const char *name, const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
            QVariantMap userInfo = {});

  OperationGuard mGuard;
  ShareInFlight mInFlight;
  std::stop_token mOperationStop;  // the running operation's (its thread)
  // What the share found in the capture's record, put back when a late Stop undoes it.
  QString mUrlBeforeShare;
  QVariantMap mInfoBeforeShare;
};

}  // namespace vesk
