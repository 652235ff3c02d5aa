// The capture road of the application controller: from the capture hot key through the region
// selector and the capture control to a new capture's editor, and the editors' own endings
// (closed without sharing, handed to Framix).
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <algorithm>

#include "capture/CaptureControl.h"
#include "capturekit/HVLog.h"
#include "core/DefaultsKeys.h"
#include "core/Localization.h"
#include "editors/canvas/ImageEditorView.h"
#include "editors/controller/ImageEditorController.h"
#include "editors/frame/FramixApplication.h"
#include "editors/preview/VideoEditorController.h"
#include "history/Bin.h"
#include "platform/UserDefaults.h"
#include "sharing/ShareMonitorPresenter.h"
#include "shell/FramixHandOver.h"
#include "shell/upsell/FramixUpsellController.h"
#include "shell/upsell/UpsellContent.h"
#include "shell/OrvaneController.h"
#include "shell/VeskToast.h"

namespace vesk {

void OrvaneController::createCaptureControl() {
  if (mCaptureControl) return;
  mCaptureControl = std::make_unique<CaptureControl>(*this);
  connect(this, &OrvaneController::captureRequested, mCaptureControl.get(), &CaptureControl::doCapture);
}

bool OrvaneController::regionSelectorShowing() const {
  return mCaptureControl && mCaptureControl->regionSelectorShowing();
}

bool OrvaneController::currentlyRecording() const { return mCaptureControl && mCaptureControl->isCapturingVideo(); }

void OrvaneController::captureRegionSelected(const QRectF &rect) {
  HVLogWithPrefix(LogCategory::UI, "OrvaneController: captureRegionSelected (%2.1f,%2.1f  %2.1f,%2.1f)", rect.x(),
                  rect.y(), rect.width(), rect.height());
  mCaptureControl->captureImageFromScreenImagesArray(rect);
}

void OrvaneController::captureImageWithRect(const QRectF &rect) {
  HVLogWithPrefix(LogCategory::UI, "OrvaneController: captureImageWithRect (%2.1f,%2.1f  %2.1f,%2.1f)", rect.x(),
                  rect.y(), rect.width(), rect.height());
  auto path = mBin->tempImageFilepath();
  std::expected<void, QString> saved = std::unexpected(path ? QString() : path.error());
  if (path) saved = mCaptureControl->saveCurrentImageToFile(*path);
  if (!saved) {
    // Nothing opens on a capture that was not written; the user learns why.
    HVLogWithPrefix(LogCategory::Error, "OrvaneController: the capture was not saved: %s", qPrintable(saved.error()));
    if (path) mBin->editFinished(*path);
    presenter().showAlertMessage(
        localizedString("Your capture could not be saved.", "Vesk") + QStringLiteral("\n\n") + saved.error(),
        localizedString("Capture Not Saved", "Vesk"));
    return;
  }
  openImageInEditor(*path, rect.size(), rect.topLeft());
}

void OrvaneController::openImageInEditor(const QString &path, QSizeF size, QPointF origin) {
  auto capture = CaptureInfo::create();
  capture->setFilePath(path);
  capture->setSize(size);
  addEditor(ImageEditorController::initWithCapture(capture, origin, this));
}

void OrvaneController::captureVideoWithRect(const QRectF &rect) {
  HVLogWithPrefix(LogCategory::UI, "OrvaneController: captureVideoWithRect (%2.1f,%2.1f  %2.1f,%2.1f)", rect.x(),
                  rect.y(), rect.width(), rect.height());
  // MPEG-4 is recorded as a QuickTime movie and converted when the recording stops.
  const bool mpeg4 = mEnv.defaults.integerForKey(OvlUDPrefFormat) == 2;
  if (!mpeg4) {
    mEnv.defaults.setInteger(1, OvlUDPrefFormat);
  }
  const QString format = mpeg4 ? QStringLiteral("mp4") : QStringLiteral("swf");
  auto path = mBin->tempVideoFilepath(format);
  if (path) {
    // The history reserves the name with an empty file; the recording makes its movie under that
    // name itself and never writes over a file, so the reservation goes. The folder is private.
    QFile::remove(*path);
  } else {
    HVLogWithPrefix(LogCategory::Error, "OrvaneController: no file for the recording: %s", qPrintable(path.error()));
  }
  // Without a path the capture control reports the recording as failed at once.
  mCaptureControl->startCaptureVideoToFile(path.value_or(QString()), format, rect, true);
}

void OrvaneController::videoCaptureFinishedWithRect(const QRectF &rect, const QString &path, bool truncated,
                                                    bool success) {
  HVLogWithPrefix(LogCategory::UI, "OrvaneController: videoCaptureFinishedWithRect:\"%s\" (%s)  (%2.1f,%2.1f  %2.1f,%2.1f)",
                  qPrintable(path), success ? "goodRecording" : "not goodRecording", rect.x(), rect.y(),
                  rect.width(), rect.height());
  // The poster of the movie; the capture control replaces it with its next recording.
  const QImage thumbnail = mCaptureControl ? mCaptureControl->swfThumbnail() : QImage();
  if (!success) {
    // A cancel, a redo or a recording that failed (the recording has already told the user why)
    // leaves nothing in New Captures and opens nothing.
    if (mBin->historyIsAvailable() && !path.isEmpty()) mBin->editFinished(path);
    return;
  }
  if (const QFileInfo movie(path); !movie.isFile() || movie.size() == 0) {
    // A stop reported as good must still have left a movie; an editor on no file could only fail.
    HVLogWithPrefix(LogCategory::Error, "OrvaneController: the recording left no movie at %s", qPrintable(path));
    if (mBin->historyIsAvailable() && !path.isEmpty()) mBin->editFinished(path);
    presenter().showAlertMessage(localizedString("Your recording could not be saved.", "Vesk"),
                                 localizedString("Recording Not Saved", "Vesk"));
    return;
  }
  openVideoInEditor(path, truncated, rect.size(), rect.topLeft(), thumbnail);
}

void OrvaneController::openVideoInEditor(const QString &path, bool truncated, QSizeF size, QPointF origin,
                                         const QImage &thumbnail) {
  auto capture = CaptureInfo::create();
  capture->setFilePath(path);
  capture->setSize(size);
  capture->setThumbNail(thumbnail);
  addEditor(VideoEditorController::initWithCapture(
      capture, origin, truncated ? VideoEditorController::Truncated::Yes : VideoEditorController::Truncated::No, this));
}

void OrvaneController::userCanceledSelection() {
  HVLogWithPrefix(LogCategory::UI, "OrvaneController: userCanceledSelection");
}

void OrvaneController::addEditor(std::unique_ptr<ClippingEditorController> editor) {
  if (editor) mClippingEditors.push_back(std::move(editor));
}

void OrvaneController::releaseEditor(ClippingEditorController *editor) {
  const auto it = std::find_if(mClippingEditors.begin(), mClippingEditors.end(),
                               [editor](const auto &open) { return open.get() == editor; });
  if (it == mClippingEditors.end()) return;
  ClippingEditorController *closing = it->release();
  mClippingEditors.erase(it);
  closing->close();
  // The editor's own click is still on the stack; it goes once that has returned.
  closing->deleteLater();
}

void OrvaneController::editorDoneWithFilePath(const QString &filePath, ClippingEditorController *sender) {
  HVLogWithPrefix(LogCategory::UI, "OrvaneController: editorDoneWithFilePath \"%s\"", qPrintable(filePath));
  releaseEditor(sender);
  if (mBin->historyIsAvailable()) mBin->editFinished(filePath);
}

void OrvaneController::displayToastWithTitle(const QString &title, const QString &description) {
  VeskToast::displayToastWithTitle(title, description, {}, {}, VeskToast::AutoHideControl::Hidden, toastAnchor());
}

bool OrvaneController::framixIsInstalled() const { return FramixApplication::isInstalled(); }

bool OrvaneController::openCaptureInFramix(const CaptureInfo::Ptr &capture, ClippingEditorController *sender) {
  const QString entry = FramixApplication::desktopEntryPath();
  if (!capture) {
    return false;
  }
  if (entry.isEmpty()) {
    // Without Framix the button offers it.
    HVLogWithPrefix(LogCategory::UI, "OrvaneController: Framix is not installed; showing the upsell");
    if (const auto content = UpsellContent::contentFromURL(UpsellContent::defaultContentURL())) {
      FramixUpsellController::runModalWindowWithUpsellContent(*content);
    }
    return false;
  }
  // A copy goes to Framix: a history item keeps its file, and a failed open leaves the editor as
  // it was.
  const auto opened = FramixHandOver::openCapture(*capture, entry);
  if (!opened) {
    HVLogWithPrefix(LogCategory::Error, "OrvaneController: Framix did not take %s: %s",
                    qPrintable(capture->filePath()), qPrintable(opened.error()));
    presenter().showAlertMessage(
        localizedString("Your capture could not be opened in Framix. It is still open in the editor.", "Vesk") +
            QStringLiteral("\n\n") + opened.error(),
        localizedString("Framix", "Vesk"));
    return false;
  }
  HVLogWithPrefix(LogCategory::UI, "OrvaneController: opened %s in Framix", qPrintable(*opened));
  const QString handedOver = capture->filePath();
  releaseEditor(sender);
  // A new capture's own file is no longer needed; a history item's stays with its item.
  if (mBin->historyIsAvailable()) mBin->editFinished(handedOver);
  return true;
}

}  // namespace vesk
