// The capture road of the application controller: from the capture hot key through the region
// selector to the new capture's file.
#include <QFile>
#include <QMessageBox>

#include "capture/CaptureControl.h"
#include "capture/NewCapturesFolder.h"
#include "capturekit/HVLog.h"
#include "core/DefaultsKeys.h"
#include "platform/UserDefaults.h"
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
  // MPEG-4 is recorded as a QuickTime movie and converted when the recording stops.
  const bool mpeg4 = mEnv.defaults.integerForKey(OvlUDPrefFormat) == 2;
  auto path = NewCapturesFolder::tempMovieFilepath(mpeg4 ? QStringLiteral("mov") : QStringLiteral("swf"));
  if (!path) HVLogWithPrefix(LogCategory::Error, "OrvaneController: no file for the recording: %s", qPrintable(path.error()));
  // Without a path the capture control reports the recording as failed at once.
  mCaptureControl->startCaptureVideoToFile(path.value_or(QString()), mpeg4 ? QStringLiteral("mp4") : QStringLiteral("swf"),
                                           rect, true);
}

void OrvaneController::videoCaptureFinishedWithRect(const QRectF &rect, const QString &path, bool truncated,
                                                    bool success) {
  HVLogWithPrefix(LogCategory::UI, "OrvaneController: videoCaptureFinishedWithRect %s (%s%s)", qPrintable(path),
                  success ? "success" : "failed", truncated ? ", truncated" : "");
  // A recording that did not succeed leaves nothing in New Captures; the preview editor opens a
  // finished one from here once it exists.
  if (!success && !path.isEmpty() && path.startsWith(NewCapturesFolder::path() + QLatin1Char('/')))
    QFile::remove(path);
}

void OrvaneController::userCanceledSelection() {
  HVLogWithPrefix(LogCategory::UI, "OrvaneController: userCanceledSelection");
}

}  // namespace vesk
