#pragma once

#include <QString>
#include <QVariantMap>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

#include "core/CaptureInfo.h"
#include "sharing/PasswordKeeper.h"
#include "sharing/Profile.h"
#include "sharing/ShareError.h"
#include "sharing/ShareJournal.h"

namespace vesk {

class ResultTypeBase;

// The base of every share destination. A destination uploads (or copies) one capture in share()
// and removes it again in deleteWithProfile(), and reports everything through the base, which
// posts each report on the default NotificationCenter (object: the handler) on the calling thread.
//
// Contract: every share ends with exactly one shareCompletedSuccessfully() or shareFailed(), and
// every delete with exactly one deleteCompletedSuccessfully() or deleteFailed(). The base enforces
// it: a share or delete that throws, or returns without reporting (and without having called
// outcomeWillFollow()), is reported as failed with the unknown-error message; a second outcome of
// one operation is dropped. One operation runs at a time: a delete waits for a running share of the
// same handler and the other way round.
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

  ShareHandlerBase() = default;
  virtual ~ShareHandlerBase() = default;
  ShareHandlerBase(const ShareHandlerBase &) = delete;
  ShareHandlerBase &operator=(const ShareHandlerBase &) = delete;

  // The keyring password of a destination account: empty when none is stored or the desktop has no
  // keyring at all, an error when the keyring failed or stayed locked (report
  // ShareFailureMessageFactory::keychainFailureMessage() then).
  static PasswordKeeper::Lookup passwordForHost(const QString &host, const QString &user,
                                                const QString &shareType);
  // Stores it; a failure is logged by the keyring layer.
  static std::expected<void, KeychainError> savePassword(const QString &password,
                                                         const QString &host, const QString &user,
                                                         const QString &shareType);

  // Asks the running share to stop; it reports the upload-cancelled failure at its next check,
  // and the token of beginCancellableShare() is stopped. A destination that must also end
  // something else at once (a sign-in window) overrides it and calls the base. The share
  // manager calls it directly when the program quits; a user's Stop goes through requestCancel().
  virtual void cancelShare();
  // The upload window's Stop, on the GUI thread. Nothing when the share will stop: it then ends
  // "Upload Cancelled" with nothing it put at the destination left there. The reason, and the
  // share goes on, when the program cannot honour it: the share has already succeeded, or it
  // passed a step that cannot be taken back (refuseStops()).
  std::optional<QString> requestCancel();
  bool shareShouldCancel() const { return mShareShouldCancel; }
  // From prepareShare() until the share's outcome has been reported.
  bool currentlySharing() const { return mCurrentlySharing; }

  // Marks the handler as sharing and clears an old cancel. The share manager calls it under its
  // lock before the share thread starts, so a second press or a cancel in between is not lost.
  // False when a share is already in progress.
  bool prepareShare();
  // Runs a prepared share on the calling (share) thread: waits for a running delete of this
  // handler, then share(), guarded as the contract says. A stop request while waiting ends the
  // share as cancelled.
  void runShare(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
                std::stop_token stop = {});
  // prepareShare() and runShare() in one, for a caller that is its own share thread.
  void beginShare(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile);

  // How a delete ended: nothing for a success, the error it reported for a failure.
  using DeleteResult = std::expected<void, ShareError>;
  // Runs one delete on the calling thread (the delete worker), guarded as the contract says; waits
  // for a running share of this handler first. With `immediateError` the destination is not
  // contacted and the delete fails with that error at once. Returns once the delete has reported
  // its outcome, which it returns too, also from a destination that reports later from another
  // thread (outcomeWillFollow()): so never on the GUI thread, which such a destination may need.
  // Nothing when a stop request ended the wait first.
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

  // A modal warning alert ("messageText", "informativeText") with one "OK" button, shown on the
  // GUI thread while the caller waits.
  static void displayAlertMessage(const QVariantMap &messages);
  // `codeTemplate` with every occurrence of each key of `info` replaced by its value, in one pass
  // over the template: text that a value brings in is never replaced again. Plain, case-sensitive
  // text; where keys overlap at one place the longest wins.
  static QString makeCodeFrom(const QString &codeTemplate, const QVariantMap &info);
  // The name unchanged; destinations that make file names override it.
  virtual QString validateAndCorrectFilename(const QString &name) const { return name; }

  // How the settling of a share in flight ended: `settled` when nothing of it is left online that
  // the history does not know (the entry goes), else it stays to be settled later; `copyRemains`
  // when that is because a copy is online and could not be removed (else whether one arrived is
  // not known yet); `note` for the log.
  struct Settlement {
    bool settled = false;
    QString note;
    bool copyRemains = false;
  };
  // Whether a history record holds the copy an identity names.
  using KnownCopy = std::function<bool(const QVariantMap &identity)>;
  // The copies the history's records held when the prepared share began: a look-up of a copy
  // whose reply was lost passes over them (a capture of the same title shared a moment before).
  // Set with prepareShare(), before the share thread starts.
  void setCopiesHeldByHistory(KnownCopy held) { mHeldByHistory = std::move(held); }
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
  bool mayAskUser() const { return mMayAskUser; }

  // The result-type object of a kind; nullptr for none.
  static std::unique_ptr<ResultTypeBase> makeResultType(ResultTypeKind kind);
  // The user info of a failure: "error" (the dictionary form) and "shareError" (the value).
  static QVariantMap failureInfo(const ShareError &error);

 protected:
  // A fresh stop token for the share starting on this (share) thread, which cancelShare()
  // requests; already stopped when the share was cancelled before it began.
  std::stop_token beginCancellableShare();
  // Called on the share thread; must end with one share outcome (see the class comment).
  virtual void share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {}
  // Called on the delete worker; must end with one delete outcome.
  virtual void deleteWithProfile(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {}
  // Called from share() or deleteWithProfile() by a destination that returns at once and reports
  // the outcome later from another thread; the handler stays busy until it does.
  void outcomeWillFollow();

  // From now on a Stop is refused with `reason` (the step under way cannot be taken back); until
  // the share ends. False, and nothing changes, when a Stop was accepted already: the share then
  // ends cancelled instead.
  bool refuseStops(const QString &reason);

  // The journal of shares in flight, kept by the share thread of a destination that puts the
  // capture online. Before the request that uploads goes out: an entry for the share, with what
  // findRemoteCopy() needs should the reply be lost. Until the share ends, the base answers for
  // the entry: a success removes it once reported (the history has recorded the share); a failure
  // or a cancel first removes what arrived (removeRemoteCopy(), after findRemoteCopy() when the
  // service never named the copy) and, when that fails or finds nothing yet, leaves the entry to
  // the share manager and tells the user so (a copy remains, or the upload is not confirmed).
  void journalUploadStarting(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
                             const QVariantMap &lookup);
  // The service named the copy: the keys the capture's record will hold.
  void journalRemoteCopy(const QVariantMap &identity);
  // The upload never reached the service whole: nothing is online, the entry goes.
  void journalNothingArrived();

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
  const std::optional<ShareJournal::Entry> &journalEntry() const { return mJournalEntry; }
  // What a look-up found, without the copies a history record held when the share began: what is
  // left may be this share's. `identityOf` gives a found copy's identity.
  template <typename Found, typename IdentityOf = std::identity>
  std::vector<Found> copiesNoRecordHolds(std::vector<Found> found,
                                         IdentityOf identityOf = {}) const {
    if (mHeldByHistory)
      std::erase_if(found, [&](const Found &copy) { return mHeldByHistory(identityOf(copy)); });
    return found;
  }

 private:
  enum class Operation { None, Share, Delete };
  using OperationId = std::uint64_t;
  // Waits until no operation runs and starts `operation`; nothing when stopped first, or for a
  // share, cancelled while another operation runs.
  std::optional<OperationId> acquireOperation(Operation operation, std::stop_token stop);
  // True for the first outcome of the running `operation`; later ones are dropped. A share's
  // success passes `succeeded`, set under the same lock: false when a Stop was accepted first.
  bool claimOutcome(Operation operation, const char *what, bool *succeeded = nullptr);
  // Frees the handler for the next operation, once the outcome has been posted, so observers see
  // outcomes in the order the operations ran.
  void endOperation();
  // endOperation() for a delete, keeping its result for runDelete().
  void endDelete(DeleteResult result);
  // Reports the unknown error when the operation is still open and no outcome will follow.
  void finishGuard(OperationId id, const CaptureInfo::Ptr &capture, const Profile::Ptr &profile);
  // Waits until the delete `id` has reported; its result, nothing when stopped first.
  std::optional<DeleteResult> waitForDelete(OperationId id, std::stop_token stop);
  void postShareFailed(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
                       const ShareError &error);
  void post(const char *name, const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
            QVariantMap userInfo = {});
  // Removes what the share's journal entry names, or finds and removes it, without the user.
  // `known` (the share manager's settlement, which has the history's records) also decides a
  // look-up that finds several copies; without it (the share's own end) the entry then stays. A
  // look-up that finds none settles the entry unless `lateCopyPossible`.
  Settlement settle(const ShareJournal::Entry &entry, const Profile::Ptr &profile,
                    const KnownCopy &known, std::stop_token stop, bool lateCopyPossible);
  // The end of a successful share's entry: the history recorded the share, the entry goes.
  void endJournal();
  // The end of a failed share's entry: settled, or released to the share manager, which settles
  // it later. Returns `failure` as the user is told it, saying what a kept entry leaves online.
  ShareError endJournal(const Profile::Ptr &profile, const ShareError &failure);

  std::atomic<bool> mShareShouldCancel = false;
  std::atomic<bool> mCurrentlySharing = false;
  std::atomic<bool> mMayAskUser = true;
  std::stop_token mOperationStop;  // the running operation's (its thread)
  KnownCopy mHeldByHistory;        // the running share's (share thread, set before it starts)
  // The running share's journal entry (share thread).
  std::optional<ShareJournal::Entry> mJournalEntry;
  // What the share found in the capture's record, put back when a late Stop undoes it.
  QString mUrlBeforeShare;
  QVariantMap mInfoBeforeShare;

  std::mutex mOperationMutex;
  std::condition_variable_any mOperationEnded;
  Operation mOperation = Operation::None;  // guarded by mOperationMutex
  OperationId mOperationId = 0;            // guarded by mOperationMutex
  bool mOutcomeReported = false;           // guarded by mOperationMutex
  std::stop_source mShareStop;             // the running share's; guarded by mOperationMutex
  bool mOutcomeWillFollow = false;         // guarded by mOperationMutex
  bool mSucceeded = false;                 // the share's success was claimed; mOperationMutex
  QString mStopRefusal;                    // refuseStops(); guarded by mOperationMutex
  // The last delete's outcome, by its operation; guarded by mOperationMutex.
  std::pair<OperationId, DeleteResult> mLastDelete = {0, {}};
};

}  // namespace vesk
