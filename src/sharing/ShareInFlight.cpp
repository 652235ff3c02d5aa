/*
 * Tracks the running share's journal entry and settles entries by removing what they left at the
 * destination. uploadStarting() writes the entry before the upload, and remoteCopy() or
 * assumeRemoteCopy() record the copy's identity. The share then ends through nothingArrived(),
 * endSucceeded() or endFailed(). Each of these clears mEntry, and endFailed() settles the entry
 * and then removes it or releases it to the share manager. settle() asks the Copies callbacks to
 * find and remove copies, and keeps those the KnownCopy callback says the history holds.
 */
#include "sharing/ShareInFlight.h"

#include <QDateTime>
#include <utility>

#include "log/HVLog.h"
#include "sharing/GuardedStep.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareFailureMessageFactory.h"

namespace vesk {

void ShareInFlight::uploadStarting(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile,
                                   const QVariantMap &lookup, const QVariantMap &remote) {
  ShareJournal::Entry entry;
  entry.capturePath = capture->filePath();
  entry.title = capture->title();
  entry.profileGUID = capture->profileGUID();
  entry.profile = capture->profileDictionary();
  // The capture's own profile snapshot is preferred; the live profile is turned into a dictionary
  // only when the capture carries none.
  if (entry.profile.isEmpty() && profile) entry.profile = ProfileManager::dictionaryFromProfile(*profile);
  entry.started = QDateTime::currentDateTimeUtc();
  entry.lookup = lookup;
  entry.remote = remote;
  // A journal that cannot be written leaves only a kill unsettled: the share goes on.
  if (const auto added = ShareJournal::add(entry)) entry.id = *added;
  // mEntry is set even when add() failed, leaving an empty id: the share still tracks its copy in
  // memory, and the methods here make no journal call for an empty id.
  mEntry = entry;
}

void ShareInFlight::remoteCopy(const QVariantMap &identity) {
  if (!mEntry) return;
  mEntry->remote = identity;
  if (!mEntry->id.isEmpty()) {
    (void)ShareJournal::update(mEntry->id,
                               [&](ShareJournal::Entry &entry) { entry.remote = identity; });
  }
}

void ShareInFlight::nothingArrived() {
  if (!mEntry) return;
  if (!mEntry->id.isEmpty()) (void)ShareJournal::remove(mEntry->id);
  mEntry.reset();
}

void ShareInFlight::assumeRemoteCopy(const QVariantMap &identity) {
  // This only fills an empty identity, so one the service named through remoteCopy() is never
  // overwritten; unlike remoteCopy() it writes nothing to the journal.
  if (mEntry && mEntry->remote.isEmpty()) mEntry->remote = identity;
}

ShareInFlight::Settlement ShareInFlight::settle(const ShareJournal::Entry &entry,
                                                const Profile::Ptr &profile,
                                                const KnownCopy &known, std::stop_token stop,
                                                bool lateCopyPossible) {
  // The earlier value is restored at the end rather than set to false, so a settle() that starts
  // while another runs leaves the flag on for the outer one; settling() reads this flag while the
  // Copies callbacks run.
  const bool wasSettling = mSettling.exchange(true);
  Settlement settlement;
  runGuardedStep("settling a share in flight", [&] {
    std::vector<QVariantMap> copies;
    // A copy the service named is removed directly; with neither a name nor look-up keys, nothing
    // could have been put online, so the entry settles at once.
    if (!entry.remote.isEmpty()) {
      copies.push_back(entry.remote);
    } else if (entry.lookup.isEmpty()) {
      settlement = {true, QStringLiteral("nothing was put online")};
      return;
    } else {
      auto found = mCopies.find(entry, profile, stop);
      if (!found) {
        settlement = {false, QStringLiteral("the service could not be asked (%1)")
                                 .arg(found.error().message)};
        return;
      }
      copies = std::move(*found);
      // A copy may still be on its way (or not listed yet) for a while after its upload stopped
      // sending; and without the history's records a look-up that finds several cannot tell which
      // is this share's: the share manager decides later.
      if (copies.empty() && lateCopyPossible) {
        settlement = {false, QStringLiteral("no copy found yet")};
        return;
      }
      // For example, without known, a look-up that finds 2 copies keeps the entry with the note "2
      // copies could be this share's"; with known, the loop below keeps the held copies and
      // removes the rest.
      if (!known && copies.size() > 1) {
        settlement = {false, QStringLiteral("%1 copies could be this share's").arg(copies.size())};
        return;
      }
    }
    int removed = 0;
    int held = 0;
    for (const QVariantMap &copy : copies) {
      if (known && known(copy)) {
        ++held;
        continue;
      }
      // The loop stops at the first copy that cannot be removed and sets copyRemains; the entry is
      // then updated to name that copy, so a later settlement removes it directly instead of
      // looking it up again.
      if (const auto gone = mCopies.remove(copy, profile, stop); !gone) {
        settlement = {false,
                      QStringLiteral("a copy could not be removed (%1)").arg(gone.error().message),
                      true};
        if (!entry.id.isEmpty() && entry.remote != copy) {
          (void)ShareJournal::update(entry.id,
                                     [&](ShareJournal::Entry &kept) { kept.remote = copy; });
        }
        return;
      }
      ++removed;
    }
    // For example, with 3 copies of which known holds 1, the result is removed 2, held 1, and the
    // note "2 copy removed, 1 held by the history"; when every copy is held, removed stays 0.
    settlement = {true, copies.empty() ? QStringLiteral("the service holds no copy")
                        : removed == 0 ? QStringLiteral("the history holds the copy")
                                       : QStringLiteral("%1 copy removed, %2 held by the history")
                                             .arg(removed)
                                             .arg(held)};
  });
  mSettling = wasSettling;
  return settlement;
}

void ShareInFlight::endSucceeded() {
  if (!mEntry) return;
  // Taking the entry with exchange clears mEntry first, so a second end call returns at once.
  const ShareJournal::Entry entry = *std::exchange(mEntry, std::nullopt);
  HVLogWithPrefix(LogCategory::Normal | LogCategory::Sharing,
                  "Share of \"%s\" succeeded: recorded in the history", qUtf8Printable(entry.title));
  if (!entry.id.isEmpty()) (void)ShareJournal::remove(entry.id);
}

ShareError ShareInFlight::endFailed(const Profile::Ptr &profile, const ShareError &failure,
                                    std::stop_token stop) {
  if (!mEntry) return failure;
  const ShareJournal::Entry entry = *std::exchange(mEntry, std::nullopt);
  // The upload has only just stopped sending: a copy may still appear.
  const Settlement settlement = settle(entry, profile, {}, std::move(stop), true);
  const bool kept = !settlement.settled && !entry.id.isEmpty();
  HVLogWithPrefix(LogCategory::Normal | LogCategory::Sharing,
                  "Share of \"%s\" ended without success: %s%s", qUtf8Printable(entry.title),
                  qUtf8Printable(settlement.note), kept ? "; kept to settle later" : "");
  // With no journal id there is nothing to remove or release, and the user gets the plain failure.
  if (entry.id.isEmpty()) return failure;
  if (settlement.settled) {
    (void)ShareJournal::remove(entry.id);
    return failure;
  }
  // Releasing makes entriesToSettle() return this entry, and the message tells the user either
  // that a copy remains online or that it is not yet known whether one arrived.
  ShareJournal::release(entry.id);
  return settlement.copyRemains ? ShareFailureMessageFactory::copyLeftOnlineMessage(failure)
                                : ShareFailureMessageFactory::unconfirmedMessage(failure);
}

}  // namespace vesk
