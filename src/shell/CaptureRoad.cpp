// The capture road: from the capture control's result to a new capture's editor.
#include "shell/CaptureRoad.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include "capture/CaptureControl.h"
#include "core/Localization.h"
#include "history/Bin.h"
#include "log/HVLog.h"
#include "sharing/ShareMonitorPresenter.h"
#include "shell/EditorHost.h"
#include "shell/LauncherLink.h"
#include "shell/RoadServices.h"

namespace vesk {

CaptureRoad::CaptureRoad(RoadServices &services, EditorHost &editors, LauncherLink &launcher)
    : mServices(services), mEditors(editors), mLauncher(launcher) {}

CaptureRoad::~CaptureRoad() = default;

void CaptureRoad::createCaptureControl() {
  if (!mCaptureControl) mCaptureControl = std::make_unique<CaptureControl>(*this, *this);
}

bool CaptureRoad::regionSelectorShowing() const {
  return mCaptureControl && mCaptureControl->regionSelectorShowing();
}

bool CaptureRoad::currentlyRecording() const {
  return mCaptureControl && mCaptureControl->isCapturingVideo();
}

std::expected<QString, CaptureError> CaptureRoad::imageFilePath() {
  auto path = mServices.bin->tempImageFilepath();
  if (!path) return captureFailure(CaptureError::Kind::NoFile, path.error().text);
  return *path;
}

std::expected<QString, CaptureError> CaptureRoad::videoFilePath(const QString &format) {
  auto path = mServices.bin->tempVideoFilepath(format);
  if (!path) return captureFailure(CaptureError::Kind::NoFile, path.error().text);
  // The history reserves the name with an empty file; the recording makes its movie under that
  // name itself and never writes over a file, so the reservation goes. The folder is private.
  QFile::remove(*path);
  return *path;
}

void CaptureRoad::release(const QString &path) {
  if (path.isEmpty()) return;
  // Given back even when the history is unavailable: New Captures keeps only what is in use.
  (void)mServices.bin->historyIsAvailable();
  mServices.bin->editFinished(path);
}

void CaptureRoad::captureFinished(const CaptureResult &result) {
  mLauncher.captureEnded();
  switch (result.kind) {
    case CaptureResult::Kind::Image:
      imageCaptured(result);
      break;
    case CaptureResult::Kind::Video:
      videoCaptured(result);
      break;
    case CaptureResult::Kind::Cancelled:
      HVLogWithPrefix(LogCategory::UI, "OrvaneController: userCanceledSelection");
      break;
  }
}

void CaptureRoad::imageCaptured(const CaptureResult &result) {
  const QRectF &rect = result.rect;
  HVLogWithPrefix(LogCategory::UI,
                  "OrvaneController: captureImageWithRect (%2.1f,%2.1f  %2.1f,%2.1f)", rect.x(),
                  rect.y(), rect.width(), rect.height());
  if (!result.kept) {
    // Nothing opens on a capture that was not written; the user learns why.
    const QString why = result.error ? result.error->text : QString();
    HVLogWithPrefix(LogCategory::Error, "OrvaneController: the capture was not saved: %s",
                    qPrintable(why));
    release(result.file);
    mServices.presenter().showAlertMessage(
        localizedString("Your capture could not be saved.", "Vesk") + QStringLiteral("\n\n") +
            why,
        localizedString("Capture Not Saved", "Vesk"));
    return;
  }
  mEditors.openImageInEditor(result.file, rect.size(), rect.topLeft(), result.image);
}

void CaptureRoad::videoCaptured(const CaptureResult &result) {
  const QRectF &rect = result.rect;
  const QString &path = result.file;
  HVLogWithPrefix(
      LogCategory::UI,
      "OrvaneController: videoCaptureFinishedWithRect:\"%s\" (%s)  (%2.1f,%2.1f  %2.1f,%2.1f)",
      qPrintable(path), result.kept ? "goodRecording" : "not goodRecording", rect.x(), rect.y(),
      rect.width(), rect.height());
  if (!result.kept) {
    // A cancel, a redo or a recording that failed (the recording has already told the user why)
    // leaves nothing in New Captures and opens nothing.
    release(path);
    return;
  }
  if (const QFileInfo movie(path); !movie.isFile() || movie.size() == 0) {
    // A stop reported as good must still have left a movie; an editor on no file could only fail.
    HVLogWithPrefix(LogCategory::Error, "OrvaneController: the recording left no movie at %s",
                    qPrintable(path));
    release(path);
    mServices.presenter().showAlertMessage(
        localizedString("Your recording could not be saved.", "Vesk"),
        localizedString("Recording Not Saved", "Vesk"));
    return;
  }
  mEditors.openVideoInEditor(path, result.truncated, rect.size(), rect.topLeft(), result.poster);
}

}  // namespace vesk
