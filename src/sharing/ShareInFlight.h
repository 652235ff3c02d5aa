#pragma once

#include <QString>
#include <QVariantMap>
#include <atomic>
#include <expected>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

#include "core/CaptureInfo.h"
#include "sharing/Profile.h"
#include "sharing/ShareError.h"
#include "sharing/ShareJournal.h"

namespace vesk {

// A handler's part in the journal of shares in flight: the running share's entry, from before
// its upload until the share ends, and the settling of an entry (removing what it left online).
// ShareHandlerBase keeps one and answers for it (see journalUploadStarting()). The entry is the
// share thread's; settle() runs on the thread of the operation that settles.
class ShareInFlight {
 public:
  // How the settling of an entry ended: `settled` when nothing of it is left online that the
  // history does not know (the entry goes), else it stays to be settled later; `copyRemains` when
  // that is because a copy is online and could not be removed (else whether one arrived is not
  // known yet); `note` for the log.
  struct Settlement {
    bool settled = false;
    QString note;
    bool copyRemains = false;
  };
  // Whether a history record holds the copy an identity names.
  using KnownCopy = std::function<bool(const QVariantMap &identity)>;
  // The destination's answers about its copies (ShareHandlerBase::findRemoteCopies() and
  // removeRemoteCopy()).
  struct Copies {
    std::function<std::expected<std::vector<QVariantMap>, ShareError>(
        const ShareJournal::Entry &entry, const Profile::Ptr &profile, std::stop_token stop)>
        find;
    std::function<std::expected<void, ShareError>(const QVariantMap &identity,
                                                  const Profile::Ptr &profile,
                                                  std::stop_token stop)>
        remove;
  };

  explicit ShareInFlight(Copies copies) : mCopies(std::move(copies)) {}

  // The running share's entry: written before its upload, with what the look-up needs and, when
  // the destination names the copy before it uploads, its identity (one write instead of two).
  void uploadStarting(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
                      const QVariantMap &lookup, const QVariantMap &remote = {});
  // The service named the copy.
  void remoteCopy(const QVariantMap &identity);
  // Nothing reached the service: the entry goes.
  void nothingArrived();
  // The copy the capture's record names, when the service's own naming never came: a share
  // stopped as it finished is undone with it.
  void assumeRemoteCopy(const QVariantMap &identity);
  const std::optional<ShareJournal::Entry> &entry() const { return mEntry; }

  // The end of a successful share's entry: the history recorded the share, the entry goes.
  void endSucceeded();
  // The end of a failed share's entry: settled (its calls end at `stop`, a quit), or released to
  // the share manager, which settles it later. Returns `failure` as the user is told it, saying
  // what a kept entry leaves online.
  ShareError endFailed(const Profile::Ptr &profile, const ShareError &failure,
                       std::stop_token stop);

  // Removes what `entry` names, or finds and removes it, without the user. Copies `known` to the
  // history stay; `known` (the share manager's settlement, which has the history's records) also
  // decides a look-up that finds several copies; without it (the share's own end) the entry then
  // stays. A look-up that finds none settles the entry unless `lateCopyPossible`.
  Settlement settle(const ShareJournal::Entry &entry, const Profile::Ptr &profile,
                    const KnownCopy &known, std::stop_token stop, bool lateCopyPossible);
  // True while settle() runs: the destination must not ask the user anything.
  bool settling() const { return mSettling; }

  // The copies the history's records held when the running share began.
  void setHeldByHistory(KnownCopy held) { mHeldByHistory = std::move(held); }
  // `found` without the copies a history record held when the share began.
  template <typename Found, typename IdentityOf>
  std::vector<Found> withoutHeldCopies(std::vector<Found> found, IdentityOf identityOf) const {
    if (mHeldByHistory)
      std::erase_if(found, [&](const Found &copy) { return mHeldByHistory(identityOf(copy)); });
    return found;
  }

 private:
  Copies mCopies;
  std::optional<ShareJournal::Entry> mEntry;
  KnownCopy mHeldByHistory;
  std::atomic<bool> mSettling = false;
};

}  // namespace vesk
