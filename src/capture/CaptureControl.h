#pragma once

#include "capture/CaptureControlProtocol.h"
#include "capture/CaptureSelectorController.h"
#include "capture/OrvaneRegionSelector.h"
#include "capture/VideoRecordingSession.h"

#include <QByteArray>
#include <QObject>
#include <QVariantAnimation>

#include <expected>
#include <memory>
#include <optional>

namespace vesk {

// Runs a capture from the hot key to the chosen region: freezes the displays, runs the region
// selector, shows the capture-type panel beside a released selection, keeps the region cropped
// from the frozen displays as PNG data and reports every outcome to the application controller
// through CaptureControlProtocol. One for the life of the program. GUI thread only.
class CaptureControl : public QObject,
                       public OrvaneRegionSelectorProtocol,
                       public CaptureSelectorProtocol,
                       public VideoRecordingSessionDelegate {
  Q_OBJECT
 public:
  explicit CaptureControl(CaptureControlProtocol &parent, QObject *owner = nullptr);
  // With the recordings' sources and services put in (tests).
  CaptureControl(CaptureControlProtocol &parent, CaptureSources sources, RecordingServices services,
                 QObject *owner = nullptr);
  ~CaptureControl() override;

  // Starts a capture; nothing while one is already running. While a recording runs (after its
  // countdown) it pauses or resumes it instead.
  void doCapture();
  // Crops the frozen displays to `rect` and keeps the PNG data.
  void captureImageFromScreenImagesArray(const QRectF &rect);
  // Writes the kept PNG data to `path` atomically; an error (and no file) when there is nothing to
  // write or the write fails.
  std::expected<void, QString> saveCurrentImageToFile(const QString &path);
  bool hasCurrentImage() const { return mCurrentPNGData.has_value(); }

  // Sets up a recording of `rect` into `path` ("swf" or "mp4" `format`) and starts it. The pointer
  // is recorded by the recorder's own settings; `includeCursor` only shows in the log.
  void startCaptureVideoToFile(const QString &path, const QString &format, const QRectF &rect, bool includeCursor);
  // The record bar's operations.
  void togglePlayPauseRecording();
  void stopRecording();
  void cancelRecording();
  void redoRecording();
  void toggleMuteAudio();
  // True only while frames are recorded: not during the countdown, a pause or the conversion.
  bool isCapturingVideo() const { return mRecording->isCapturingVideo(); }
  VideoRecordingSession &recording() { return *mRecording; }
  bool regionSelectorShowing() const { return mRegionSelectorShowing; }

  OrvaneRegionSelector &regionSelector() { return *mRegionSelector; }
  CaptureSelectorController &captureSelector() { return *mCaptureSelectorController; }

  // Region selector.
  void regionSelected(const QRectF &rect) override;
  void regionCanceled() override;
  bool webcamOn() override { return false; }
  // Every selection computed while the mouse is down passes here: the panel steps aside.
  QRectF selectionWillChange(const QRectF &proposed);

  // Capture-type panel.
  void captureSelectorImage() override;
  void captureSelectorVideo() override;
  void captureSelectorRedo() override;
  void captureSelectorCancel() override;
  bool selectionSpansDisplays() override;
  bool canUseWebcam(bool report) override;

  // Recording session.
  void videoRecordingFinished(const QRectF &rect, const QString &path, bool truncated, bool success) override;

 private:
  void chooseCaptureType(const QRectF &rect);
  void userWantsToCaptureImage();
  void userWantsToCaptureVideo();
  void redoSelecting();
  void userCancelledSelection();
  void endSelectionMode();
  void fade(double from, double to);
  void setWindowsAlpha(double alpha);

  CaptureControlProtocol &mParent;
  std::unique_ptr<OrvaneRegionSelector> mRegionSelector;
  std::unique_ptr<CaptureSelectorController> mCaptureSelectorController;
  QVariantAnimation mFade;
  std::optional<QByteArray> mCurrentPNGData;
  bool mRegionSelectorShowing = false;
  std::unique_ptr<VideoRecordingSession> mRecording;
  QRectF mCaptureRect;
  bool mStartedSomeVideoCapture = false;   // from "video" until the recording ends
};

}  // namespace vesk
