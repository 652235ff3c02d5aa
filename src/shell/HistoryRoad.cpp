// The history road: history captures reopened in an editor or shared again, deletes at the
// destinations and the removal of deleted captures from the history, under the update gate.
#include "shell/HistoryRoad.h"

#include <algorithm>

#include "core/Localization.h"
#include "history/Bin.h"
#include "history/BinPaths.h"
#include "log/HVLog.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareManager2.h"
#include "sharing/ShareMonitorPresenter.h"
#include "shell/EditorHost.h"
#include "shell/LauncherLink.h"
#include "shell/RoadServices.h"
#include "shell/ShareRoad.h"
#include "toasts/VeskToast.h"
#include "toasts/VeskToastManager.h"

namespace vesk {

HistoryRoad::HistoryRoad(RoadServices &services, EditorHost &editors, ShareRoad &share,
                         LauncherLink &launcher)
    : mServices(services), mEditors(editors), mShare(share), mLauncher(launcher) {}

void HistoryRoad::openBinImageInEditor(const CaptureInfo::Ptr &capture) {
  mEditors.openBinImageInEditor(capture);
}

void HistoryRoad::openBinVideoInEditor(const CaptureInfo::Ptr &capture) {
  mEditors.openBinVideoInEditor(capture);
}

void HistoryRoad::shareFromBin(const CaptureInfo::Ptr &capture) {
  if (capture) mShare.share(capture);
}

// Closes any visible toast first. Null items, items without capture info, and repeats of the same
// capture object are skipped, so deleteCaptures gets each capture once. An empty result sends
// nothing.
void HistoryRoad::deleteSharedItems(const QList<BinItem::Ptr> &items) {
  VeskToastManager::sharedManager().closeCurrentToast();
  QList<CaptureInfo::Ptr> captures;
  for (const BinItem::Ptr &item : items) {
    if (item && item->captureInfo() && !captures.contains(item->captureInfo())) {
      captures.append(item->captureInfo());
    }
  }
  if (!captures.isEmpty()) {
    mShare.shareManager().deleteCaptures(captures);
  }
}

bool HistoryRoad::holdsCopyOnline(const CaptureInfo::Ptr &capture) {
  if (!capture) return false;
  // A capture with no matching profile, or a null profile, counts as not held online.
  const Profile::Ptr profile =
      mServices.profileManager->profileForCapture(*capture).value_or(nullptr);
  return profile && profile->holdsCopyOnline(*capture);
}

QRectF HistoryRoad::animationDestFrameNearSun() { return mLauncher.animationDestFrameNearSun(); }

void HistoryRoad::removeDeletedCapture(const CaptureInfo::Ptr &capture,
                                       DeletedAtDestination deleted) {
  Bin &bin = *mServices.bin;
  // Nothing happens without a capture or while the history is unavailable; the update check below
  // is not reached then.
  if (!capture || !bin.historyIsAvailable()) {
    return;
  }
  // With an update pending, the history item is never deleted. The user is told why, and for a
  // delete that did happen remotely, the item is reset below.
  if (mServices.needsUpdate()) {
    mServices.presenter().showAlertMessage(
        localizedString(
            "An update to Vesk is available.  Vesk needs this update in order to delete.", "Vesk"),
        localizedString("Update Required", "Vesk"));
    // The history item is found by the capture's media path, and the record changed is the item's
    // own, not the `capture` passed in.
    const BinItem::Ptr item = bin.existingItemForMedia(capture->filePath());
    if (deleted == DeletedAtDestination::Yes && item) {
      // The item stays, but its link is gone: it is kept as a capture that was never shared, so it
      // can be shared again or deleted from the history at once, never sent back to a destination
      // that no longer holds it.
      const CaptureInfo::Ptr &record = item->captureInfo();
      record->setUrl({});
      record->setProfileSpecificInfo({});
      record->setIsAlreadyShared(false);
      record->setIsSharedToInternet(false);
      // Writes the cleared record back to the history. A failure is only logged; the record in
      // memory is already reset.
      if (!bin.updateBinInfoAfterShare(record->filePath())) {
        HVLogWithPrefix(LogCategory::Error,
                        "OrvaneController: could not record that %s is no longer shared",
                        qPrintable(capture->filePath()));
      }
    }
    return;
  }
  // Reached only when no update is pending.
  bin.deleteBinItemWithCaptureInfo(capture);
}

void HistoryRoad::capturesOfAnEarlierRunAdded(const QStringList &mediaPaths) {
  // Split by extension: paths with a movie extension count as recordings and all others as images.
  // For example, three paths with one movie give images 2 and recordings 1. That picks the first
  // branch: "Captures Kept", "2 images and a recording left unshared…".
  const qsizetype recordings = std::ranges::count_if(mediaPaths, [](const QString &path) {
    return BinPaths::isMovieExtension(BinPaths::extensionOf(path));
  });
  const qsizetype images = mediaPaths.size() - recordings;
  QString title;
  QString description;
  // The branches pick singular or plural wording per kind. Mixed lists name both counts in one
  // sentence.
  if (images > 0 && recordings > 0) {
    title = veskText("Captures Kept");
    description = veskText("%1 and %2 left unshared when Vesk last ended are now in your History.")
                      .arg(images == 1 ? veskText("An image") : veskText("%1 images").arg(images),
                           recordings == 1 ? veskText("a recording")
                                           : veskText("%1 recordings").arg(recordings));
  } else if (images == 1) {
    title = veskText("Image Kept");
    description = veskText("An image left unshared when Vesk last ended is now in your History.");
  } else if (images > 1) {
    title = veskText("Images Kept");
    description = veskText("%1 images left unshared when Vesk last ended are now in your History.")
                      .arg(images);
  } else if (recordings == 1) {
    title = veskText("Recording Kept");
    description =
        veskText("A recording left unshared when Vesk last ended is now in your History.");
  } else if (recordings > 1) {
    title = veskText("Recordings Kept");
    description =
        veskText("%1 recordings left unshared when Vesk last ended are now in your History.")
            .arg(recordings);
  } else {
    // An empty list leaves both counts at zero, and no toast is shown.
    return;
  }
  // The toast is anchored to the services' toast anchor, with its auto-hide control hidden.
  VeskToast::displayToastWithTitle(title, description, {}, {}, VeskToast::AutoHideControl::Hidden,
                                   mServices.toastAnchor());
}

}  // namespace vesk
