#include "capture/CaptureControl.h"

#include "capture/FrozenScreen.h"
#include "capture/StaticScreenCapture.h"
#include "capturekit/HVLog.h"
#include "platform/AtomicFile.h"
#include "platform/UserDefaults.h"
#include "platform/PngWriter.h"
#include "widgets/ToolPaletteWindow.h"

#include <QTimer>

namespace vesk {

namespace {
constexpr int kFadeMs = 150;
}

CaptureControl::CaptureControl(CaptureControlProtocol &parent, QObject *owner)
    : CaptureControl(parent, CaptureSources::system(), RecordingServices::system(), owner) {}

CaptureControl::CaptureControl(CaptureControlProtocol &parent, CaptureSources sources, RecordingServices services,
                               QObject *owner)
    : QObject(owner),
      mParent(parent),
      mRegionSelector(std::make_unique<OrvaneRegionSelector>()),
      mCaptureSelectorController(std::make_unique<CaptureSelectorController>(this)),
      mRecording(std::make_unique<VideoRecordingSession>(*this, UserDefaults::standard(), std::move(sources),
                                                         std::move(services))) {
  mRegionSelector->setParentObject(this);
  mRegionSelector->setIgnoreDesktopIcons(true);
  mRegionSelector->setResizingDelegate([this](const QRectF &proposed) { return selectionWillChange(proposed); });
  // A display change in the middle of a selection ends it; the selector rebuilds its windows.
  connect(mRegionSelector.get(), &RegionSelector::screensChanged, this, [this] {
    if (!mRegionSelectorShowing) return;
    HVLogWithPrefix(LogCategory::UI, "CC displays changed during the selection; cancelling it");
    userCancelledSelection();
  });
  // Shared memory for the grabs is set up once the program has started, not at the first hot key.
  QTimer::singleShot(0, this, [] { StaticScreenCapture::prepare(); });
  mFade.setDuration(kFadeMs);
  connect(&mFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &alpha) { setWindowsAlpha(alpha.toDouble()); });
  connect(&mFade, &QVariantAnimation::finished, this, [this] {
    if (mFade.endValue().toDouble() == 0.0 && mRegionSelectorShowing) endSelectionMode();
  });
}

CaptureControl::~CaptureControl() = default;

void CaptureControl::setWindowsAlpha(double alpha) {
  mRegionSelector->setWindowsOpacity(alpha);
  mCaptureSelectorController->window()->setWindowOpacity(alpha);
}

void CaptureControl::fade(double from, double to) {
  mFade.stop();
  setWindowsAlpha(from);
  mFade.setStartValue(from);
  mFade.setEndValue(to);
  mFade.start();
}

void CaptureControl::doCapture() {
  if (mStartedSomeVideoCapture) {
    togglePlayPauseRecording();
    return;
  }
  // While a finished recording is still being converted, a new capture waits.
  if (mRegionSelectorShowing || mRecording->isActive()) return;
  mRegionSelectorShowing = true;
  mRegionSelector->captureScreenImages();
  mRegionSelector->captureWindowRects();
  fade(0.0, 1.0);
  mRegionSelector->startSelecting();
}

void CaptureControl::regionSelected(const QRectF &rect) {
  HVLogWithPrefix(LogCategory::UI, "CaptureControl: regionSelected (%2.1f,%2.1f  %2.1f,%2.1f)", rect.x(), rect.y(),
                  rect.width(), rect.height());
  if (rect.width() == 0 || rect.height() == 0) {
    HVLogWithPrefix(LogCategory::UI, "CaptureControl: Null Region selected.  Cancelling selection");
    userCancelledSelection();
    return;
  }
  chooseCaptureType(rect);
  mParent.captureRegionSelected(rect);
}

void CaptureControl::regionCanceled() { userCancelledSelection(); }

void CaptureControl::chooseCaptureType(const QRectF &rect) {
  mCaptureSelectorController->positionForCaptureRect(rect, ButtonPanelController::Display::Now);
  mCaptureSelectorController->setCaptureSize(rect.size());
  mCaptureSelectorController->showWindow();
}

QRectF CaptureControl::selectionWillChange(const QRectF &proposed) {
  if (mCaptureSelectorController->window()->isVisible()) mCaptureSelectorController->close();
  return proposed;
}

void CaptureControl::captureImageFromScreenImagesArray(const QRectF &rect) {
  mCurrentPNGData.reset();
  auto image = FrozenScreens::crop(rect, mRegionSelector->arrayScreenImages());
  if (!image) {
    HVLogWithPrefix(LogCategory::Error, "CC could not crop the frozen displays: %s", qPrintable(image.error()));
    return;
  }
  auto png = PngWriter::encode(*image);
  if (!png) {
    HVLogWithPrefix(LogCategory::Error, "CC could not encode the capture: %s", qPrintable(png.error()));
    return;
  }
  mCurrentPNGData = *std::move(png);
}

std::expected<void, QString> CaptureControl::saveCurrentImageToFile(const QString &path) {
  if (!mCurrentPNGData) return std::unexpected(QStringLiteral("no captured image to save"));
  if (auto written = AtomicFile::write(path, *mCurrentPNGData, 0600); !written) {
    HVLogWithPrefix(LogCategory::Error, "CC could not write the captured image to %s: %s", qPrintable(path),
                    qPrintable(written.error()));
    return written;
  }
  HVLogWithPrefix(LogCategory::UI, "CC Captured image to temp file %s", qPrintable(path));
  return {};
}

void CaptureControl::captureSelectorImage() { userWantsToCaptureImage(); }

void CaptureControl::userWantsToCaptureImage() {
  mParent.captureImageWithRect(mRegionSelector->rectCurrentSelection());
  fade(1.0, 0.0);
}

void CaptureControl::captureSelectorVideo() { userWantsToCaptureVideo(); }

void CaptureControl::userWantsToCaptureVideo() {
  const QRectF rect = mRegionSelector->rectCurrentSelection();
  endSelectionMode();
  mStartedSomeVideoCapture = true;
  mParent.captureVideoWithRect(rect);
}

void CaptureControl::startCaptureVideoToFile(const QString &path, const QString &format, const QRectF &rect,
                                             bool includeCursor) {
  HVLogWithPrefix(LogCategory::UI, "CC startCaptureVideoToFile %s (%s, %s)", qPrintable(path), qPrintable(format),
                  includeCursor ? "captureCursor" : "don't captureCursor");
  mCaptureRect = rect;
  mStartedSomeVideoCapture = true;
  // A set-up failure has already been shown and reported as an unsuccessful recording.
  if (!mRecording->setUp(path, format, rect)) return;
  // No countdown yet: the recording starts at once.
  mRecording->countdownFinished();
}

void CaptureControl::togglePlayPauseRecording() {
  if (!mStartedSomeVideoCapture) return;
  mRecording->togglePlayPauseRecording();
  HVLogWithPrefix(LogCategory::UI, "CC %s", mRecording->isCapturingVideo() ? "resumed recording" : "paused recording");
}

void CaptureControl::stopRecording() { mRecording->stopRecording(); }

void CaptureControl::cancelRecording() { mRecording->cancelRecording(); }

void CaptureControl::toggleMuteAudio() { mRecording->toggleMuteAudio(); }

void CaptureControl::redoRecording() {
  if (!mRecording->isActive() || mRecording->state() == VideoRecordingSession::State::Finishing) return;
  HVLogWithPrefix(LogCategory::UI, "CC redoRecording");
  mRecording->cancelRecording();
  // Back at the capture-type panel with the same region over freshly frozen displays.
  mRegionSelectorShowing = true;
  mRegionSelector->captureScreenImages();
  mRegionSelector->captureWindowRects();
  captureImageFromScreenImagesArray(mCaptureRect);
  mRegionSelector->setRectCurrentSelection(mCaptureRect);
  mRegionSelector->startSelecting(RegionSelectionModel::Start::KeepSelection);
  fade(0.0, 1.0);
  chooseCaptureType(mCaptureRect);
}

void CaptureControl::videoRecordingFinished(const QRectF &rect, const QString &path, bool truncated, bool success) {
  mStartedSomeVideoCapture = false;
  HVLogWithPrefix(LogCategory::UI, "CC recording finished %s (%s%s)", qPrintable(path), success ? "success" : "no movie",
                  truncated ? ", truncated" : "");
  mParent.videoCaptureFinishedWithRect(rect, path, truncated, success);
}

void CaptureControl::captureSelectorRedo() { redoSelecting(); }

void CaptureControl::redoSelecting() {
  HVLogWithPrefix(LogCategory::UI, "CC redoSelecting");
  mCaptureSelectorController->close();
  mCurrentPNGData.reset();
  mRegionSelector->setRectCurrentSelection({});
  mRegionSelector->invalidateCursorRectsForAllViews();
  mRegionSelector->startSelecting();
}

void CaptureControl::captureSelectorCancel() { userCancelledSelection(); }

void CaptureControl::userCancelledSelection() {
  mParent.userCanceledSelection();
  endSelectionMode();
}

void CaptureControl::endSelectionMode() {
  HVLogWithPrefix(LogCategory::UI, "CC endSelectionMode");
  mFade.stop();
  mRegionSelectorShowing = false;
  mRegionSelector->endSelecting();
  mCaptureSelectorController->window()->setWindowOpacity(1.0);
  mCaptureSelectorController->close();
  // The frozen displays and the kept image are of no use once the selection is over.
  mRegionSelector->dumpCachedData();
  mCurrentPNGData.reset();
}

bool CaptureControl::selectionSpansDisplays() {
  const QRectF selection = mRegionSelector->rectCurrentSelection();
  int displays = 0;
  for (const SelectorViewFrame &view : mRegionSelector->model().views()) {
    if (view.frame.intersects(selection)) ++displays;
  }
  return displays > 1;
}

bool CaptureControl::canUseWebcam(bool report) {
  // The webcam overlay arrives with video recording.
  if (report) HVLogWithPrefix(LogCategory::Error, "Webcam overlay not available");
  return false;
}

}  // namespace vesk
