#pragma once

#include "capture/controls/RecordBarLayout.h"
#include "widgets/ButtonPanelController.h"

#include <QPointF>

namespace vesk {

class OvlVideoProgressView;
class OvlVideoTimeField;
class RecordControlProtocol;
class StretchedImageView;
class UserDefaults;
class VeskButton;

// The record bar that stands beside the rectangle while it is recorded ("VideoControl"): stop,
// pause/resume, webcam, mute, redo and cancel, the elapsed and the maximum time and the per-minute
// progress bar, which doubles as the tooltip line. It keeps no recording state: every button goes
// to the capture control, which feeds it the frame count, and enabled states, the webcam button
// and the mute state are derived again from the capture control and the MuteAudio setting.
// The user can drag it by its background. One per recording. GUI thread only.
class RecordControl : public ButtonPanelController {
  Q_OBJECT
 public:
  RecordControl(RecordControlProtocol *parent, UserDefaults &defaults, QObject *owner = nullptr);
  ~RecordControl() override;

  void setParentObject(RecordControlProtocol *parent) { mParentObject = parent; }

  // Places the bar beside `captureRect` (y-up global coordinates) and makes it see-through where it
  // covers part of the recording; returns the frame.
  QRectF positionForCaptureRect(const QRectF &captureRect, Display display = Display::Later);
  // Enables the buttons for the countdown and the webcam's transitions and shows the webcam button
  // only where the webcam can be used.
  void adjustControls();
  // The mute button from MuteAudio: muted (1), or disabled when no microphone was found (2).
  void checkMuteState();
  // "Resume" while paused, "Pause" while recording.
  void setPauseTooltip(const QString &text);
  void setWebcamButtonTooltip();
  void setVideoRecordingFrameLimit(int frameLimit, int warningLimit, int frameRate);
  void updateWithCurrentFrame(int frameCount);
  void resetVideoProgress() { updateWithCurrentFrame(0); }
  int frameLimit() const;

  RecordBarLayout::Webcam webcamButtonState() const;

  // The bar's parts; tests press its buttons.
  StretchedImageView *mBackground = nullptr;
  OvlVideoProgressView *mVideoProgressView = nullptr;
  OvlVideoTimeField *mVideoTimeField = nullptr;
  VeskButton *mStopButton = nullptr;
  VeskButton *mPauseButton = nullptr;
  VeskButton *mWebcamButton = nullptr;
  VeskButton *mMuteButton = nullptr;
  VeskButton *mRedoButton = nullptr;
  VeskButton *mCancelButton = nullptr;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void buildInterface();
  void applyLayout(RecordBarLayout::Webcam webcam);
  void stopSelected();
  void pauseSelected();
  void cancelSelected();
  void redoSelected();
  void toggleMuteAudio();
  void toggleWebcam();
  void setMuteButtonLook(bool muted);

  RecordControlProtocol *mParentObject = nullptr;
  UserDefaults &mDefaults;
  QPointF mDragOffset;   // pointer minus window origin while the background is dragged
  bool mDragging = false;
};

}  // namespace vesk
