#pragma once

#include "capture/CaptureControlProtocol.h"
#include "capture/CaptureSelectorController.h"
#include "capture/OrvaneRegionSelector.h"
#include "capture/StillEncoder.h"
#include "capture/VideoRecordingSession.h"
#include "capture/controls/RecordControlProtocol.h"
#include "capture/webcam/WebcamOverlay.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QTimer>
#include <QVariantAnimation>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace vesk {

class HotKeyManager;
class RecordControl;
class RecordingFrameController;

// Runs a capture from the hot key to the chosen region and, for a video, from the countdown to the
// finished movie: freezes the displays, runs the region selector, shows the capture-type panel
// beside a released selection, lays the webcam overlay over the region when asked, and while
// recording shows the recording frame with its "3", "2", "1" countdown and the record bar (Escape
// during the countdown is the bar's Cancel: the key is grabbed for those seconds only). Once
// "Capture an Image" is chosen it crops the frozen displays (or takes the webcam composition),
// encodes the PNG and writes it where the file-namer says; a recording goes to the namer's name
// for its format. Every capture ends in one CaptureResult to CaptureControlProtocol. One for the
// life of the program. GUI thread only.
class CaptureControl : public QObject,
                       public OrvaneRegionSelectorProtocol,
                       public CaptureSelectorProtocol,
                       public RecordControlProtocol,
                       public VideoRecordingSessionDelegate,
                       public WebcamOverlayHost {
  Q_OBJECT
 public:
  CaptureControl(CaptureControlProtocol &parent, CaptureFileNamer &files, QObject *owner = nullptr);
  // With the recordings' sources and services, the camera and the sound inputs put in (tests).
  CaptureControl(CaptureControlProtocol &parent, CaptureFileNamer &files, CaptureSources sources,
                 RecordingServices services,
                 std::optional<WebcamServices> webcam = std::nullopt, std::optional<AudioDeviceServices> audio = std::nullopt,
                 QObject *owner = nullptr);
  ~CaptureControl() override;

  // Starts a capture; nothing while one is already running. While a recording runs (after its
  // countdown) it pauses or resumes it instead; during the countdown it does nothing.
  void doCapture();
  // Sets up a recording of `rect` into `path` ("swf" or "mp4" `format`): the record bar and the
  // recording frame come up and the countdown runs; frames are recorded once it has ended. The
  // pointer is recorded by the recorder's own settings; `includeCursor` only shows in the log.
  // "Capture a Video" calls it with the namer's name; tests call it with their own.
  void startCaptureVideoToFile(const QString &path, const QString &format, const QRectF &rect, bool includeCursor);
  // True only while frames are recorded: not during the countdown, a pause or the conversion.
  bool isCapturingVideo() const { return mRecording->isCapturingVideo(); }
  VideoRecordingSession &recording() { return *mRecording; }
  // Also while the displays wait to be frozen: nothing new may show over them then.
  bool regionSelectorShowing() const { return mRegionSelectorShowing || mAwaitingClearScreen; }

  OrvaneRegionSelector &regionSelector() { return *mRegionSelector; }
  CaptureSelectorController &captureSelector() { return *mCaptureSelectorController; }
  RecordControl *recordControl() const { return mRecordControlController.get(); }
  RecordingFrameController *recordingFrame() const { return mRecordingFrameController.get(); }
  WebcamOverlay &webcam() { return *mWebcam; }

  // Region selector.
  void regionSelected(const QRectF &rect) override;
  void regionCanceled() override;
  bool panelKeyPressed(const QKeyEvent &event) override;
  // Every selection computed while the mouse is down passes here: the panel steps aside, and a
  // selection under the webcam overlay stays where the overlay is.
  QRectF selectionWillChange(const QRectF &proposed);

  // Capture-type panel.
  void captureSelectorImage() override;
  void captureSelectorVideo() override;
  void captureSelectorRedo() override;
  void captureSelectorCancel() override;
  bool selectionSpansDisplays() override;

  // Webcam overlay (panel, record bar and region selector).
  bool canUseWebcam(bool report) override { return mWebcam->canUseWebcam(report); }
  void toggleWebcam() override;
  bool webcamOn() override { return mWebcam->webcamOn(); }

  // Record bar.
  void togglePlayPauseRecording() override;
  void stopRecording() override;
  void cancelRecording() override;
  void redoRecording() override;
  void toggleMuteAudio() override;
  bool nowCountingDown() override { return mCountdownTimer.isActive(); }
  bool nowTransitioning() override { return mWebcam->nowTransitioning(); }

  // The countdown timer's tick (every 0.1 s while it runs): starts the recording once the
  // recording frame's countdown has ended. Tests call it to step the road.
  void videoCountdown();

  // Recording session.
  void videoRecordingStopped() override;
  void videoRecordingProgress(int frames, int frameLimit, int warningLimit) override;
  void videoRecordingFinished(const QRectF &rect, const VideoRecordingResult &result) override;

  // WebcamOverlayHost
  QRectF currentSelection() override;
  bool videoCaptureStarted() override { return mStartedSomeVideoCapture; }
  bool countingDown() override { return nowCountingDown(); }
  void webcamControlsChanged() override;
  void webcamWindowShown() override;

 private:
  // Freezes the displays and runs `select` once the screen is clear of the program's windows
  // hidden lately (ScreenClearance); new captures wait meanwhile.
  void freezeWhenClear(std::function<void()> select);
  void chooseCaptureType(const QRectF &rect);
  // The still of the selection and its PNG: the frozen displays cropped, or the webcam overlay as
  // composed while it is on.
  StillEncoder::Result encodeSelection(const QRectF &rect);
  // Writes the still of the released selection to a file the namer gives; the result reports
  // `rect`.
  CaptureResult writeImage(const QRectF &rect);
  void userWantsToCaptureImage();
  // Writes the released selection's still and hands it on; the selection fades out.
  void takeImage();
  void userWantsToCaptureVideo();
  void redoSelecting();
  void userCancelledSelection();
  void endSelectionMode();
  void fade(double from, double to);
  void setWindowsAlpha(double alpha);
  void showRecordControls();
  void closeRecordingControls();
  // Starts or stops the countdown's timer, and with it the grab of Escape.
  void runCountdown(bool run);
  QImage stillOfCaptureRect() const;

  CaptureControlProtocol &mParent;
  CaptureFileNamer &mFiles;
  std::unique_ptr<OrvaneRegionSelector> mRegionSelector;
  // Before the panel: the panel asks whether the webcam can be used while it is built.
  std::unique_ptr<WebcamOverlay> mWebcam;
  std::unique_ptr<CaptureSelectorController> mCaptureSelectorController;
  QVariantAnimation mFade;
  bool mRegionSelectorShowing = false;
  // Selections are numbered from 1; the one whose image was taken and is fading out, 0 for none.
  std::uint64_t mSelection = 0;
  std::uint64_t mFadingOut = 0;
  bool mImageChosen = false;  // "Capture an Image" waits for the still's encode to finish
  bool mAwaitingClearScreen = false;       // from the request until the displays are frozen
  std::unique_ptr<VideoRecordingSession> mRecording;
  std::unique_ptr<RecordControl> mRecordControlController;
  std::unique_ptr<RecordingFrameController> mRecordingFrameController;
  QTimer mCountdownTimer;                  // active exactly while the countdown runs
  std::unique_ptr<HotKeyManager> mCountdownEscape;  // holds Escape while the countdown runs
  QRectF mCaptureRect;
  QRectF mReleasedRect;                    // the selection as last released, cropped for an image
  QImage mSwfThumbnail;
  // The released selection's still, encoded from the release on.
  StillEncoder mStill;
  // Flushes the last image written to the disk after it was handed on; joined before the next.
  std::jthread mFlush;
  bool mStartedSomeVideoCapture = false;   // from "video" until the recording ends
  bool mFetchThumbnailAfterCountdown = false;
};

}  // namespace vesk
