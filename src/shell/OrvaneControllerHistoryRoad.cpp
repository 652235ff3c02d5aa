// The history road of the application controller: history captures reopened in an editor or
// shared again, deletes at the destinations and the removal of deleted captures from the history,
// under the update gate.
#include "core/Localization.h"
#include "editors/canvas/ImageEditorView.h"
#include "editors/controller/ImageEditorController.h"
#include "editors/preview/VideoEditorController.h"
#include "history/Bin.h"
#include "log/HVLog.h"
#include "platform/MainThread.h"
#include "sharing/ShareManager2.h"
#include "shell/OrvaneController.h"
#include "shell/VeskToastManager.h"

namespace vesk {

void OrvaneController::openBinImageInEditor(const CaptureInfo::Ptr &capture) {
  VeskToastManager::sharedManager().closeCurrentToast();
  if (capture) addEditor(ImageEditorController::initWithCaptureFromBin(capture, this));
}

void OrvaneController::openBinVideoInEditor(const CaptureInfo::Ptr &capture) {
  VeskToastManager::sharedManager().closeCurrentToast();
  if (capture) addEditor(VideoEditorController::initWithCaptureFromBin(capture, this));
}

void OrvaneController::shareFromBin(const CaptureInfo::Ptr &capture) {
  if (capture) share(capture);
}

void OrvaneController::deleteSharedItems(const QList<BinItem::Ptr> &items) {
  VeskToastManager::sharedManager().closeCurrentToast();
  QList<CaptureInfo::Ptr> captures;
  for (const BinItem::Ptr &item : items) {
    if (item && item->captureInfo() && !captures.contains(item->captureInfo())) {
      captures.append(item->captureInfo());
    }
  }
  if (!captures.isEmpty()) {
    shareManager().deleteCaptures(captures);
  }
}

void OrvaneController::deleteItemWithCaptureInfoMainThread(const CaptureInfo::Ptr &capture) {
  MainThread::run([this, capture] { removeDeletedCapture(capture, DeletedAtDestination::Yes); }, MainThread::Wait::Yes);
}

void OrvaneController::deleteItemWithCapture(const CaptureInfo::Ptr &capture) {
  // The user chose to remove a capture whose destination delete failed.
  removeDeletedCapture(capture, DeletedAtDestination::No);
}

void OrvaneController::removeDeletedCapture(const CaptureInfo::Ptr &capture, DeletedAtDestination deleted) {
  if (!capture || !mBin->historyIsAvailable()) {
    return;
  }
  if (needsUpdate()) {
    showMessageAndTitle(
        {{QStringLiteral("title"), localizedString("Update Required", "Vesk")},
         {QStringLiteral("message"),
          localizedString("An update to Vesk is available.  Vesk needs this update in order to delete.", "Vesk")}});
    const BinItem::Ptr item = mBin->existingItemForMedia(capture->filePath());
    if (deleted == DeletedAtDestination::Yes && item) {
      // The item stays, but its link is gone: it is kept as a capture that was never shared, so it
      // can be shared again or deleted from the history at once, never sent back to a destination
      // that no longer holds it.
      const CaptureInfo::Ptr &record = item->captureInfo();
      record->setUrl({});
      record->setProfileSpecificInfo({});
      record->setIsAlreadyShared(false);
      record->setIsSharedToInternet(false);
      if (!mBin->updateBinInfoAfterShare(record->filePath())) {
        HVLogWithPrefix(LogCategory::Error, "OrvaneController: could not record that %s is no longer shared",
                        qPrintable(capture->filePath()));
      }
    }
    return;
  }
  mBin->deleteBinItemWithCaptureInfo(capture);
}

}  // namespace vesk
