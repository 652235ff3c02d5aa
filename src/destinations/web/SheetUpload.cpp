#include "destinations/web/SheetUpload.h"

#include "destinations/web/HostedCopy.h"
#include "hosting/VeskHostoraRDTGenerator.h"
#include "log/HVLog.h"
#include "platform/MainThread.h"
#include "sharing/ProfileManager.h"

namespace vesk {

void SheetUpload::finish() {
  if (!mLife) return;
  mLife.reset();  // no `done` of a running removal reaches a sheet that is going
  mRetracted = true;  // nor does a sign-in that ends meanwhile start another upload
  if (mKept) {
    stopUpload();
  } else if (!retracting()) {
    retract([](const Removal &) {});
  }
  MainThread::waitServing([done = mRemovalDone] { return done->load(); });
}

void SheetUpload::restart(HostoraOMaticDelegate *delegate) {
  stopUpload();
  mRetracted = false;
  mFacade = std::make_unique<HostoraOMatic>();
  mFacade->setDelegate(delegate);
}

void SheetUpload::upload(const CaptureInfo &capture, const QString &authCode,
                         ProgressObserver *observer, const Profile &profile) {
  if (!mFacade || mRetracted) return;
  {
    std::lock_guard lock(mMade->mutex);
    mMade->authCode = authCode;
    mMade->owner.capturePath = capture.filePath();
    mMade->owner.title = capture.title();
    mMade->owner.profileGUID = capture.profileGUID();
    mMade->owner.profile = ProfileManager::dictionaryFromProfile(profile);
    mMade->owner.started = QDateTime::currentDateTimeUtc();
    mMade->owner.remote.clear();
    // Written before a byte goes: what a kill leaves, the next start removes. A journal that
    // cannot be written leaves only a kill unsettled: the upload goes on.
    if (mMade->journalId.isEmpty()) {
      if (const auto added = ShareJournal::add(mMade->owner)) mMade->journalId = *added;
    }
  }
  mFacade->uploadMedia(
      {capture.title(), capture.size(), capture.filePath()}, authCode, QStringLiteral("Vesk"),
      VeskHostoraRDTGenerator::rdtDataStringForVideoFileIsMP4(capture.isMP4()), observer,
      QVariant(), [made = mMade](const QString &mediaSetId) { journalSet(*made, mediaSetId); });
}

void SheetUpload::journalSet(Made &made, const QString &mediaSetId) {
  std::lock_guard lock(made.mutex);
  made.owner.remote = {{HostoraOMatic::kUploadInfoMediaSetId, mediaSetId}};
  if (made.journalId.isEmpty()) return;
  (void)ShareJournal::update(made.journalId,
                             [&](ShareJournal::Entry &entry) { entry.remote = made.owner.remote; });
}

void SheetUpload::uploaded(const QString &mediaSetId) {
  journalSet(*mMade, mediaSetId);
  std::lock_guard lock(mMade->mutex);
  mMade->mediaSetId = mediaSetId;
}

void SheetUpload::stopUpload() {
  // Waits for the upload's thread: no report of it follows, and a set it made but did not report
  // is gone again.
  if (mFacade) mFacade->cancelUploads();
  mFacade.reset();
}

void SheetUpload::retract(std::function<void(const Removal &)> done) {
  if (retracting()) return;
  mRetracted = true;
  stopUpload();
  if (mRemoval.joinable()) mRemoval.join();  // an earlier removal that failed
  QString mediaSetId;
  QString authCode;
  {
    std::lock_guard lock(mMade->mutex);
    mediaSetId = mMade->mediaSetId;
    // A set the service named but the delegate never heard of: the stopped upload tried to remove
    // it, and a removal of a set that is gone counts as done.
    if (mediaSetId.isEmpty())
      mediaSetId = mMade->owner.remote.value(HostoraOMatic::kUploadInfoMediaSetId).toString();
    authCode = mMade->authCode;
  }
  if (mediaSetId.isEmpty()) {
    {
      std::lock_guard lock(mMade->mutex);
      if (!mMade->journalId.isEmpty())
        (void)ShareJournal::remove(std::exchange(mMade->journalId, QString()));
    }
    done({});
    return;
  }
  *mRemovalDone = false;
  mRemoval = std::jthread([made = mMade, finished = mRemovalDone, life = std::weak_ptr<int>(mLife),
                           service = mService, mediaSetId, authCode, done = std::move(done)] {
    Removal removed = HostedCopy::remove(mediaSetId, [&] { return authCode; }, service);
    if (!removed) {
      HVLogWithPrefix(LogCategory::Sharing, "%s: the sheet's upload could not be removed", service);
      // The next start tries again; nothing stays online that no one knows.
      std::lock_guard lock(made->mutex);
      bool journalled = !made->journalId.isEmpty();
      if (!journalled) {
        ShareJournal::Entry entry = made->owner;
        entry.remote = {{HostoraOMatic::kUploadInfoMediaSetId, mediaSetId}};
        if (const auto added = ShareJournal::add(entry)) {
          made->journalId = *added;
          journalled = true;
        }
      }
      if (journalled) {
        HVLogWithPrefix(LogCategory::Normal | LogCategory::Sharing,
                        "%s: the sheet's upload is left to the next start to remove", service);
        removed = {};
        // The entry is the next start's now: another try journals its own.
        made->journalId.clear();
      }
    } else {
      std::lock_guard lock(made->mutex);
      made->owner.remote.clear();
      if (!made->journalId.isEmpty())
        (void)ShareJournal::remove(std::exchange(made->journalId, QString()));
    }
    if (removed) {
      std::lock_guard lock(made->mutex);
      if (made->mediaSetId == mediaSetId) made->mediaSetId.clear();
    }
    *finished = true;
    MainThread::run([life, done, removed] {
      if (life.lock()) done(removed);
    });
  });
}

}  // namespace vesk
