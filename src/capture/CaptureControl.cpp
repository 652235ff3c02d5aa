#include "capture/CaptureControl.h"

#include "capture/FrozenScreen.h"
#include "capture/StaticScreenCapture.h"
#include "capture/controls/RecordControl.h"
#include "capture/frame/RecordingFrameController.h"
#include "capture/webcam/WebcamFrameCompositor.h"
#include "log/HVLog.h"
#include "core/ApplicationDefaults.h"
#include "core/DefaultsKeys.h"
#include "core/Localization.h"
#include "log/HVLog.h"
#include "platform/AtomicFile.h"
#include "platform/HotKeyManager.h"
#include "platform/KeyTranslation.h"
#include "platform/PngWriter.h"
#include "platform/UserDefaults.h"
#include "widgets/MAAttachedWindow.h"
#include "widgets/ScreenClearance.h"
#include "widgets/ToolPaletteWindow.h"

namespace vesk {

namespace {
constexpr int kFadeMs = 150;
constexpr int kCountdownPollMs = 100;

// The recorder's screen source with the webcam overlay painted into every frame while it is on.
CaptureSources withWebcam(CaptureSources sources, std::shared_ptr<const WebcamComposition> composition) {
  auto screen = std::move(sources.screen);
  sources.screen = [screen = std::move(screen), composition](const tagHVNImageFormat &format,
                                                              ObjectRef<CapturePosition> position) -> ObjectRef<ScreenCapture> {
    ObjectRef<ScreenCapture> grabbed = screen ? screen(format, std::move(position)) : ObjectRef<ScreenCapture>();
    if (!grabbed) return grabbed;
    return makeObject<WebcamFrameCompositor>(std::move(grabbed), composition);
  };
  return sources;
}

}  // namespace

CaptureControl::CaptureControl(CaptureControlProtocol &parent, CaptureFileNamer &files, QObject *owner)
    : CaptureControl(parent, files, CaptureSources::system(), RecordingServices::system(), std::nullopt, std::nullopt,
                     owner) {}

CaptureControl::CaptureControl(CaptureControlProtocol &parent, CaptureFileNamer &files, CaptureSources sources,
                               RecordingServices services, std::optional<WebcamServices> webcam,
                               std::optional<AudioDeviceServices> audio, QObject *owner)
    : QObject(owner),
      mParent(parent),
      mFiles(files),
      mRegionSelector(std::make_unique<OrvaneRegionSelector>()),
      mWebcam(std::make_unique<WebcamOverlay>(*this, UserDefaults::standard(),
                                              webcam.value_or(WebcamServices::system(UserDefaults::standard())))) {
  // Built once every member is: the panel asks for the current selection while it is built, which
  // reads the recording state declared after it.
  mCaptureSelectorController = std::make_unique<CaptureSelectorController>(
      this, UserDefaults::standard(), audio.value_or(AudioDeviceServices::system()));
  mRecording = std::make_unique<VideoRecordingSession>(*this, UserDefaults::standard(),
                                                       withWebcam(std::move(sources), mWebcam->composition()),
                                                       std::move(services));
  mRegionSelector->setParentObject(this);
  mRegionSelector->setIgnoreDesktopIcons(true);
  mRegionSelector->setResizingDelegate([this](const QRectF &proposed) { return selectionWillChange(proposed); });
  // A display change in the middle of a selection ends it; the selector rebuilds its windows.
  connect(mRegionSelector.get(), &RegionSelector::screensChanged, this, [this] {
    if (!mRegionSelectorShowing) return;
    HVLogWithPrefix(LogCategory::UI, "CC displays changed during the selection; cancelling it");
    userCancelledSelection();
  });
  mFade.setDuration(kFadeMs);
  connect(&mFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &alpha) { setWindowsAlpha(alpha.toDouble()); });
  connect(&mFade, &QVariantAnimation::finished, this, [this] {
    // A fade-out ends the selection it belongs to, never one started since.
    if (mFade.endValue().toDouble() == 0.0 && mFadingOut == mSelection && mRegionSelectorShowing)
      endSelectionMode();
  });
  mCountdownTimer.setInterval(kCountdownPollMs);
  connect(&mCountdownTimer, &QTimer::timeout, this, &CaptureControl::videoCountdown);
}

CaptureControl::~CaptureControl() {
  mCountdownTimer.stop();
  mCountdownEscape.reset();
  mWebcam->closeWebcamWindow();
}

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
  // A selection whose image was taken is over while it fades out (the fade is late when the GUI
  // thread was busy): it ends now, and the hot key starts the next one.
  if (mRegionSelectorShowing && mFadingOut == mSelection) endSelectionMode();
  // While a finished recording is still being converted, a new capture waits.
  if (mRegionSelectorShowing || mAwaitingClearScreen || mRecording->isActive()) return;
  mWebcam->resetMirroring();
  freezeWhenClear([this] {
    fade(0.0, 1.0);
    mRegionSelector->startSelecting();
  });
}

void CaptureControl::freezeWhenClear(std::function<void()> select) {
  // The windows hidden for the capture (the launcher, a toast, the record bar) must have left the
  // screen first, a window manager's frames around them too, and what they covered be repainted.
  mAwaitingClearScreen = true;
  ScreenClearance::whenClear(this, [this, select = std::move(select)] {
    mAwaitingClearScreen = false;
    ++mSelection;
    mRegionSelectorShowing = true;
    mRegionSelector->captureScreenImages();
    mRegionSelector->captureWindowRects();
    select();
  });
}

void CaptureControl::regionSelected(const QRectF &rect) {
  HVLogWithPrefix(LogCategory::UI, "CaptureControl: regionSelected (%2.1f,%2.1f  %2.1f,%2.1f)", rect.x(), rect.y(),
                  rect.width(), rect.height());
  if (rect.width() == 0 || rect.height() == 0) {
    HVLogWithPrefix(LogCategory::UI, "CaptureControl: Null Region selected.  Cancelling selection");
    userCancelledSelection();
    return;
  }
  mReleasedRect = rect;
  mImageChosen = false;
  // The still is encoded while the panel shows; the webcam's composition is taken at the click.
  if (!mWebcam->webcamOn()) mStill.start(rect, mRegionSelector->arrayScreenImages());
  chooseCaptureType(rect);
}

void CaptureControl::regionCanceled() { userCancelledSelection(); }

bool CaptureControl::panelKeyPressed(const QKeyEvent &event) { return mCaptureSelectorController->handleKey(event); }

void CaptureControl::chooseCaptureType(const QRectF &rect) {
  mCaptureSelectorController->positionForCaptureRect(rect, ButtonPanelController::Display::Now);
  mCaptureSelectorController->setCaptureSize(rect.size());
  mCaptureSelectorController->showWindow();
}

QRectF CaptureControl::selectionWillChange(const QRectF &proposed) {
  if (const std::optional<QRectF> kept = mWebcam->frameKeptBySelection()) return *kept;
  if (mCaptureSelectorController->window()->isVisible()) mCaptureSelectorController->close();
  return proposed;
}

StillEncoder::Result CaptureControl::encodeSelection(const QRectF &rect) {
  if (mWebcam->webcamOn()) {
    // The image is the overlay as composed, without its instructions.
    mWebcam->showInstructions(false);
    QImage snapshot = mWebcam->snapshotImage();
    auto png = PngWriter::encode(snapshot);
    mRegionSelector->setViewsToShowSelectionRect(false);
    mWebcam->closeWebcamWindow();
    if (png) return StillEncoder::Still{.image = std::move(snapshot), .png = *std::move(png)};
  }
  if (auto early = mStill.take(rect)) return std::move(*early);
  return StillEncoder::encode(rect, mRegionSelector->arrayScreenImages());
}

CaptureResult CaptureControl::writeImage(const QRectF &rect) {
  CaptureResult result{.kind = CaptureResult::Kind::Image, .rect = rect};
  auto still = encodeSelection(mReleasedRect);
  if (!still) {
    result.error = CaptureError{still.error().kind, QStringLiteral("no captured image to save")};
    return result;
  }
  const auto path = mFiles.imageFilePath();
  if (!path) {
    result.error = path.error();
    return result;
  }
  result.file = *path;
  // The file shows as soon as it is whole; its flush to the disk, long under load, follows on a
  // worker while the editor opens.
  if (mFlush.joinable()) mFlush.join();
  if (auto written = AtomicFile::writeFlushingLater(*path, still->png, 0600); !written) {
    HVLogWithPrefix(LogCategory::Error, "CC could not write the captured image to %s: %s", qPrintable(*path),
                    qPrintable(written.error()));
    result.error = CaptureError{CaptureError::Kind::NotWritten, written.error()};
    return result;
  }
  HVLogWithPrefix(LogCategory::UI, "CC Captured image to temp file %s", qPrintable(*path));
  mFlush = std::jthread([file = *path] {
    if (!AtomicFile::flushToDisk(file)) {
      HVLogWithPrefix(LogCategory::Error, "CC could not flush the captured image %s to the disk",
                      qPrintable(file));
    }
  });
  result.kept = true;
  result.image = std::move(still->image);
  return result;
}

void CaptureControl::captureSelectorImage() { userWantsToCaptureImage(); }

void CaptureControl::userWantsToCaptureImage() {
  if (mImageChosen) return;
  // Clicked at once, the still may still be encoding (a 4K or 5K display takes a few tenths of a
  // second): the image is taken once it is done, the GUI thread answering meanwhile.
  const bool later = !mWebcam->webcamOn() && mStill.whenDone(mReleasedRect, this, [this, selection = mSelection] {
    if (mImageChosen && selection == mSelection) takeImage();
  });
  if (!later) {
    takeImage();
    return;
  }
  mImageChosen = true;
  mCaptureSelectorController->close();
}

void CaptureControl::takeImage() {
  mImageChosen = false;
  // The keys are the editor's from here on: the selector only fades out, and holding the keyboard
  // until the fade's end it took the keys typed as the editor showed.
  mRegionSelector->releaseKeys();
  mParent.captureFinished(writeImage(mRegionSelector->rectCurrentSelection()));
  mFadingOut = mSelection;
  fade(1.0, 0.0);
}

void CaptureControl::captureSelectorVideo() { userWantsToCaptureVideo(); }

void CaptureControl::userWantsToCaptureVideo() {
  // With the overlay up, the poster is taken once the countdown is over, overlay and all.
  mFetchThumbnailAfterCountdown = mWebcam->webcamOn();
  if (mFetchThumbnailAfterCountdown) mWebcam->showInstructions(false);
  const QRectF rect = mRegionSelector->rectCurrentSelection();
  endSelectionMode();
  mCaptureRect = rect;
  mStartedSomeVideoCapture = true;
  HVLogWithPrefix(LogCategory::UI, "CC captureVideoWithRect (%2.1f,%2.1f  %2.1f,%2.1f)", rect.x(), rect.y(),
                  rect.width(), rect.height());
  // MPEG-4 is recorded as a QuickTime movie and converted when the recording stops.
  UserDefaults &defaults = UserDefaults::standard();
  const bool mpeg4 = videoFormatFromStored(defaults.integerForKey(OvlUDPrefFormat)) == VideoFormat::MPEG4;
  if (!mpeg4) defaults.setInteger(storedVideoFormat(VideoFormat::SWF), OvlUDPrefFormat);
  const QString format = mpeg4 ? QStringLiteral("mp4") : QStringLiteral("swf");
  const auto path = mFiles.videoFilePath(format);
  if (!path)
    HVLogWithPrefix(LogCategory::Error, "CC no file for the recording: %s",
                    qPrintable(path.error().text));
  // Without a path the recording is reported as failed at once.
  startCaptureVideoToFile(path.value_or(QString()), format, rect, true);
}

QImage CaptureControl::stillOfCaptureRect() const {
  return StaticScreenCapture::captureScreenBitmapRepWithRect(mCaptureRect).value_or(QImage());
}

void CaptureControl::startCaptureVideoToFile(const QString &path, const QString &format, const QRectF &rect,
                                             bool includeCursor) {
  HVLogWithPrefix(LogCategory::UI, "CC startCaptureVideoToFile %s (%s, %s)", qPrintable(path), qPrintable(format),
                  includeCursor ? "captureCursor" : "don't captureCursor");
  mCaptureRect = rect;
  mStartedSomeVideoCapture = true;
  if (!mFetchThumbnailAfterCountdown) mSwfThumbnail = stillOfCaptureRect();
  // A set-up failure has already been shown and reported as an unsuccessful recording.
  if (!mRecording->setUp(path, format, rect)) return;
  showRecordControls();
  mRecordingFrameController = std::make_unique<RecordingFrameController>(rect);
  mRecordingFrameController->showWindows();
  // The record bar stays above the frame and the countdown.
  if (mRecordControlController) mRecordControlController->window()->raise();
  mRecordingFrameController->startCountdown();
  runCountdown(true);
  // Stop, pause and the webcam wait for the countdown.
  if (mRecordControlController) mRecordControlController->adjustControls();
}

void CaptureControl::showRecordControls() {
  HVLogWithPrefix(LogCategory::UI, "CC showRecordControls");
  mRecordControlController = std::make_unique<RecordControl>(this, UserDefaults::standard());
  mRecordControlController->positionForCaptureRect(mCaptureRect, ButtonPanelController::Display::Later);
  mRecordControlController->setVideoRecordingFrameLimit(mRecording->frameLimit(), mRecording->warningLimit(),
                                                        mRecording->driver().screenFrameRate());
  mRecordControlController->resetVideoProgress();
  mRecordControlController->showWindow();
}

void CaptureControl::videoCountdown() {
  if (!mRecordingFrameController || !mRecordingFrameController->isCountdownFinished()) return;
  runCountdown(false);
  // The first frame once the countdown's window has left the rectangle and what it covered has
  // been repainted; a stop or cancel in between leaves nothing to start.
  ScreenClearance::whenClear(this, [this] {
    if (mRecording->state() != VideoRecordingSession::State::CountingDown) return;
    if (mFetchThumbnailAfterCountdown) mSwfThumbnail = stillOfCaptureRect();
    mRecording->countdownFinished();
    if (mRecordingFrameController) mRecordingFrameController->startFilmAnimation();
    if (mRecordControlController) mRecordControlController->adjustControls();
  });
}

void CaptureControl::togglePlayPauseRecording() {
  if (!mStartedSomeVideoCapture) return;
  // Nothing to pause or resume before the countdown has ended.
  const VideoRecordingSession::State state = mRecording->state();
  if (state != VideoRecordingSession::State::Recording && state != VideoRecordingSession::State::Paused) return;
  mRecording->togglePlayPauseRecording();
  const bool recording = mRecording->isCapturingVideo();
  if (mRecordingFrameController) {
    if (recording) mRecordingFrameController->startFilmAnimation();
    else mRecordingFrameController->stopFilmAnimation();
  }
  if (mRecordControlController)
    mRecordControlController->setPauseTooltip(localizedString(recording ? "Pause" : "Resume", "Vesk"));
  HVLogWithPrefix(LogCategory::UI, "CC %s", recording ? "resumed recording" : "paused recording");
}

void CaptureControl::stopRecording() { mRecording->stopRecording(); }

void CaptureControl::cancelRecording() { mRecording->cancelRecording(); }

void CaptureControl::toggleMuteAudio() { mRecording->toggleMuteAudio(); }

void CaptureControl::toggleWebcam() { mWebcam->toggleWebcam(); }

void CaptureControl::redoRecording() {
  if (!mRecording->isActive() || mRecording->state() == VideoRecordingSession::State::Finishing) return;
  HVLogWithPrefix(LogCategory::UI, "CC redoRecording");
  mRecording->cancelRecording();
  // Back at the capture-type panel with the same region over freshly frozen displays.
  freezeWhenClear([this] {
    mReleasedRect = mCaptureRect;
    mRegionSelector->setRectCurrentSelection(mCaptureRect);
    mRegionSelector->startSelecting(RegionSelectionModel::Start::KeepSelection);
    fade(0.0, 1.0);
    chooseCaptureType(mCaptureRect);
  });
}

void CaptureControl::closeRecordingControls() {
  mStartedSomeVideoCapture = false;
  runCountdown(false);
  if (mRecordControlController) mRecordControlController->close();
  if (mRecordingFrameController) {
    mRecordingFrameController->stopFilmAnimation();
    mRecordingFrameController->closeWindows();
  }
  mWebcam->closeWebcamWindow();
  // Released after the current event: the stop may come from one of the bar's own buttons.
  if (RecordControl *bar = mRecordControlController.release()) bar->deleteLater();
  if (RecordingFrameController *frame = mRecordingFrameController.release()) frame->deleteLater();
}

void CaptureControl::runCountdown(bool run) {
  if (!run) {
    mCountdownTimer.stop();
    // Let go after the current event, which may be the Escape the manager is reporting.
    if (HotKeyManager *escape = mCountdownEscape.release()) escape->deleteLater();
    return;
  }
  mCountdownTimer.start();
  if (mCountdownEscape) return;
  // The record bar never takes the keys, and the user may be typing elsewhere once it records: so
  // Escape is taken from the whole desktop for the countdown's three seconds only.
  auto escape = std::make_unique<HotKeyManager>();
  if (const auto grabbed = escape->registerHotKey(KeyTranslation::kKeyCodeEscape, 0, {QStringLiteral("cdEs"), 1}); !grabbed) {
    HVLogWithPrefix(LogCategory::UI, "CC Escape does not cancel this countdown: %s", qPrintable(grabbed.error()));
    return;
  }
  connect(escape.get(), &HotKeyManager::hotKeyPressed, this, [this] {
    if (!nowCountingDown()) return;
    HVLogWithPrefix(LogCategory::UI, "CC Escape during the countdown");
    cancelRecording();
  }, Qt::QueuedConnection);
  mCountdownEscape = std::move(escape);
}

void CaptureControl::videoRecordingStopped() { closeRecordingControls(); }

void CaptureControl::videoRecordingProgress(int frames, int, int) {
  if (mRecordControlController) mRecordControlController->updateWithCurrentFrame(frames);
}

void CaptureControl::videoRecordingFinished(const QRectF &rect, const VideoRecordingResult &result) {
  closeRecordingControls();
  mFetchThumbnailAfterCountdown = false;
  HVLogWithPrefix(LogCategory::UI, "CC recording finished %s (%s%s)", qPrintable(result.path),
                  result.success ? "success" : "no movie", result.truncated ? ", truncated" : "");
  mParent.captureFinished({.kind = CaptureResult::Kind::Video,
                           .rect = rect,
                           .file = result.path,
                           .kept = result.success,
                           .truncated = result.truncated,
                           .poster = mSwfThumbnail});
}

void CaptureControl::captureSelectorRedo() { redoSelecting(); }

void CaptureControl::redoSelecting() {
  HVLogWithPrefix(LogCategory::UI, "CC redoSelecting");
  mImageChosen = false;
  mStill.cancel();
  mWebcam->closeWebcamWindow();
  mCaptureSelectorController->close();
  mReleasedRect = {};
  mRegionSelector->setRectCurrentSelection({});
  mRegionSelector->invalidateCursorRectsForAllViews();
  mRegionSelector->startSelecting();
}

void CaptureControl::captureSelectorCancel() { userCancelledSelection(); }

void CaptureControl::userCancelledSelection() {
  mWebcam->closeWebcamWindow();
  mStartedSomeVideoCapture = false;
  mParent.captureFinished({.kind = CaptureResult::Kind::Cancelled});
  endSelectionMode();
}

void CaptureControl::endSelectionMode() {
  HVLogWithPrefix(LogCategory::UI, "CC endSelectionMode");
  mFade.stop();
  mFadingOut = 0;
  mImageChosen = false;
  mRegionSelectorShowing = false;
  mRegionSelector->endSelecting();
  mCaptureSelectorController->window()->setWindowOpacity(1.0);
  mCaptureSelectorController->close();
  // The frozen displays are of no use once the selection is over (nor is a still not taken).
  mStill.cancel();
  mRegionSelector->dumpCachedData();
}

bool CaptureControl::selectionSpansDisplays() {
  const QRectF selection = mRegionSelector->rectCurrentSelection();
  int displays = 0;
  for (const SelectorViewFrame &view : mRegionSelector->model().views()) {
    if (view.frame.intersects(selection)) ++displays;
  }
  return displays > 1;
}

QRectF CaptureControl::currentSelection() {
  // During a recording the overlay belongs to the recorded rectangle.
  return mStartedSomeVideoCapture && !mCaptureRect.isEmpty() ? mCaptureRect : mRegionSelector->rectCurrentSelection();
}

void CaptureControl::webcamControlsChanged() {
  if (mRecordControlController) mRecordControlController->adjustControls();
}

void CaptureControl::webcamWindowShown() {
  // The panels stay above the overlay.
  if (mCaptureSelectorController->window()->isVisible()) mCaptureSelectorController->window()->raise();
  if (MAAttachedWindow *popOver = mCaptureSelectorController->audioDevicePopOverWindow()) popOver->raise();
  if (mRecordControlController) mRecordControlController->window()->raise();
}

}  // namespace vesk
