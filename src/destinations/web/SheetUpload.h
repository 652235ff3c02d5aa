#pragma once

#include <QString>
#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/CaptureInfo.h"
#include "hosting/HostoraOMatic.h"
#include "sharing/Profile.h"
#include "sharing/ShareError.h"
#include "sharing/ShareJournal.h"

namespace vesk {

class ProgressObserver;

// The capture a compose sheet (tweet, wall post) puts on the user's Hostora account while the user
// writes. Until the share takes it over (keep()), the sheet answers for it: a sheet that ends any
// other way retracts it, stopping the upload (the facade removes a set it was still making) and
// deleting a set that is up, so nothing stays online that no history item knows. The upload is in
// the journal of shares in flight from its start and names its set there as soon as the service
// does: a kill while the sheet is open, a set the service will not delete and a kept set whose
// share never reached the history are all settled by the next start, so the sheet can still
// close.
//
// GUI thread, but uploaded(), which the upload's thread calls. The delete runs on a thread of its
// own and reports on the GUI thread; a sheet that goes while it runs waits for it.
class SheetUpload {
 public:
  using Removal = std::expected<void, ShareError>;

  // `service` names the destination in the log.
  explicit SheetUpload(const char *service) : mService(service) {}
  ~SheetUpload() { finish(); }
  SheetUpload(const SheetUpload &) = delete;
  SheetUpload &operator=(const SheetUpload &) = delete;

  // A fresh facade for a new try, telling `delegate`; an earlier try's upload is stopped.
  void restart(HostoraOMaticDelegate *delegate);
  // Uploads the capture as the sheets do (folder "Vesk", the player data of its kind) with
  // `authCode`, which a removal uses again; `profile` is the sheet's, whose destination settles a
  // set the removal leaves. Nothing without a facade, nor once a retraction began (until the next
  // restart).
  void upload(const CaptureInfo &capture, const QString &authCode, ProgressObserver *observer,
              const Profile &profile);
  // The media set the upload made, from the delegate's success (the upload's thread).
  void uploaded(const QString &mediaSetId);
  // The share took the set over: the sheet's end leaves it.
  void keep() { mKept = true; }
  // A removal is under way.
  bool retracting() const { return mRemoval.joinable() && !*mRemovalDone; }
  // Stops the upload and deletes the set it made; `done` (GUI thread) hears that nothing is left
  // that no one knows (the set is gone, or the journal holds it for the next start), or why even
  // that failed, when the set stays known here for the next try. Ignored while a removal runs.
  void retract(std::function<void(const Removal &)> done);
  // The sheet goes: retracts what is not kept and waits for that, serving the GUI thread; no
  // report of the upload or the removal reaches the sheet afterwards. Call it first when the sheet
  // goes, while what the reports touch is still there.
  void finish();

 private:
  struct Made {
    std::mutex mutex;
    QString mediaSetId;  // guarded by mutex
    QString authCode;    // guarded by mutex
    ShareJournal::Entry owner;  // the capture and the profile; guarded by mutex
    QString journalId;          // the upload's entry in the journal, if written; guarded by mutex
  };
  // Names the set in the upload's journal entry (any thread).
  static void journalSet(Made &made, const QString &mediaSetId);
  void stopUpload();

  const char *mService;
  std::unique_ptr<HostoraOMatic> mFacade;
  std::shared_ptr<Made> mMade = std::make_shared<Made>();
  bool mKept = false;
  bool mRetracted = false;  // retracted or finished since the last restart: no upload starts
  // Lets a removal's report reach `done` only while this object lives.
  std::shared_ptr<int> mLife = std::make_shared<int>(0);
  std::shared_ptr<std::atomic<bool>> mRemovalDone = std::make_shared<std::atomic<bool>>(true);
  std::jthread mRemoval;
};

}  // namespace vesk
