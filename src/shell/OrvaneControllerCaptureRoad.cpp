// The capture road of the application controller: from the capture hot key through the region
// selector to the new capture's file.
#include <QMessageBox>

#include "capture/CaptureControl.h"
#include "capture/NewCapturesFolder.h"
#include "capturekit/HVLog.h"
#include "core/Localization.h"
#include "shell/OrvaneController.h"

namespace vesk {

void OrvaneController::createCaptureControl() {
  if (mCaptureControl) return;
  mCaptureControl = std::make_unique<CaptureControl>(*this);
  connect(this, &OrvaneController::captureRequested, mCaptureControl.get(), &CaptureControl::doCapture);
}

bool OrvaneController::regionSelectorShowing() const {
  return mCaptureControl && mCaptureControl->regionSelectorShowing();
}

void OrvaneController::captureRegionSelected(const QRectF &rect) {
  HVLogWithPrefix(LogCategory::UI, "OrvaneController: captureRegionSelected (%2.1f,%2.1f  %2.1f,%2.1f)", rect.x(),
                  rect.y(), rect.width(), rect.height());
  mCaptureControl->captureImageFromScreenImagesArray(rect);
}

void OrvaneController::captureImageWithRect(const QRectF &rect) {
  HVLogWithPrefix(LogCategory::UI, "OrvaneController: captureImageWithRect (%2.1f,%2.1f  %2.1f,%2.1f)", rect.x(),
                  rect.y(), rect.width(), rect.height());
  auto path = NewCapturesFolder::tempImageFilepath();
  std::expected<void, QString> saved = std::unexpected(path ? QString() : path.error());
  if (path) saved = mCaptureControl->saveCurrentImageToFile(*path);
  if (!saved) {
    // Nothing opens on a capture that was not written; the user learns why.
    HVLogWithPrefix(LogCategory::Error, "OrvaneController: the capture was not saved: %s", qPrintable(saved.error()));
    auto *alert = new QMessageBox(QMessageBox::Warning, localizedString("Capture Not Saved", "Vesk"),
                                  localizedString("Your capture could not be saved.", "Vesk"), QMessageBox::Ok);
    alert->setInformativeText(saved.error());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->show();
    return;
  }
  // The image editor opens on the file from here once it exists.
}

void OrvaneController::captureVideoWithRect(const QRectF &rect) {
  HVLogWithPrefix(LogCategory::UI, "OrvaneController: captureVideoWithRect (%2.1f,%2.1f  %2.1f,%2.1f)", rect.x(),
                  rect.y(), rect.width(), rect.height());
}

void OrvaneController::userCanceledSelection() {
  HVLogWithPrefix(LogCategory::UI, "OrvaneController: userCanceledSelection");
}

}  // namespace vesk
