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
  }
  mFacade->uploadMedia({capture.title(), capture.size(), capture.filePath()}, authCode,
                       QStringLiteral("Vesk"),
                       VeskHostoraRDTGenerator::rdtDataStringForVideoFileIsMP4(capture.isMP4()),
                       observer, QVariant());
}

void SheetUpload::uploaded(const QString &mediaSetId) {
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
    authCode = mMade->authCode;
  }
  if (mediaSetId.isEmpty()) {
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
      ShareJournal::Entry entry;
      {
        std::lock_guard lock(made->mutex);
        entry = made->owner;
      }
      entry.started = QDateTime::currentDateTimeUtc();
      entry.remote = {{HostoraOMatic::kUploadInfoMediaSetId, mediaSetId}};
      if (ShareJournal::add(entry)) {
        HVLogWithPrefix(LogCategory::Normal | LogCategory::Sharing,
                        "%s: the sheet's upload is left to the next start to remove", service);
        removed = {};
      }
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
