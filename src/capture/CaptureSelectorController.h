#pragma once

#include "capture/audio/AudioDeviceListController.h"
#include "widgets/ButtonPanelController.h"
#include "widgets/PanelKeyboard.h"

#include <QSizeF>

#include <memory>
#include <optional>

class QKeyEvent;
class QLabel;

namespace vesk {

class MAAttachedWindow;
class StretchedImageView;
class TooltipBarView;
class UserDefaults;
class VeskButton;

// What the capture-type panel asks of the capture control.
class CaptureSelectorProtocol {
 public:
  virtual ~CaptureSelectorProtocol() = default;
  virtual void captureSelectorImage() = 0;    // the image button
  virtual void captureSelectorVideo() = 0;    // the video button
  virtual void captureSelectorRedo() = 0;     // select again
  virtual void captureSelectorCancel() = 0;   // cancel the capture
  // Whether the selection touches more than one display (such a video cannot be recorded).
  virtual bool selectionSpansDisplays() = 0;
  // Whether the webcam overlay may be offered now; `report` logs the reason for a refusal.
  virtual bool canUseWebcam(bool report) { return false; }
  virtual void toggleWebcam() {}
  virtual bool webcamOn() { return false; }
};

// The panel that comes up beside a released selection: image, video, webcam, redo and cancel
// buttons, the selection's size in pixels and a tooltip line. It sends every choice to the capture
// control and decides nothing else. Its window ("CaptureSelector") never takes the focus, so the
// region selector keeps the keys and hands over those of the panel (handleKey): Tab, Shift+Tab and
// the arrows move the focus shown along the buttons (from the image button, shown when the panel
// comes up), Return, Enter and Space press it. When the system has sound inputs but the stored one
// (`audioDeviceID`) is not among them, the video button first opens the sound-input chooser beside
// it; the choice is stored and the video starts, also when the chooser is cancelled.
// GUI thread only.
class CaptureSelectorController : public ButtonPanelController, public AudioDeviceListControllerDelegate {
  Q_OBJECT
 public:
  explicit CaptureSelectorController(CaptureSelectorProtocol *parent, QObject *owner = nullptr);
  CaptureSelectorController(CaptureSelectorProtocol *parent, UserDefaults &defaults, AudioDeviceServices audio,
                            QObject *owner = nullptr);
  ~CaptureSelectorController() override;

  void setParentObject(CaptureSelectorProtocol *parent) { mParentObject = parent; }

  // The selection's size in points, shown in pixels of the panel's display.
  void setCaptureSize(QSizeF size);
  // Webcam button shown or hidden (closing or opening its gap), video button and tooltips.
  void adjustControls();
  void setWebcamTooltip();

  void showWindow() override;
  void close() override;
  // A key the region selector hands over while the panel shows: true when it was the panel's.
  bool handleKey(const QKeyEvent &event);
  PanelKeyboard &keyboard() { return mKeyboard; }

  // The sound-input chooser attached to the video button (nothing while one is shown).
  void showAudioDevicePopOverWithAudioDevice(const std::optional<QString> &uniqueID);
  void positionAudioPopOverRelativeToVideoButton();
  void closeAudioDevicePopOver();
  AudioDeviceListController *audioDeviceSelector() const { return _audioDeviceSelector.get(); }
  MAAttachedWindow *audioDevicePopOverWindow() const { return _audioDevicePopOverWindow.get(); }
  // AudioDeviceListControllerDelegate: stores a chosen input, closes the chooser, starts the video.
  void audioDeviceSelected(const std::optional<QString> &uniqueID) override;
  void startVideoCapture();

  // Outlets.
  StretchedImageView *mButtonView = nullptr;
  VeskButton *mImageButton = nullptr;
  VeskButton *mVideoButton = nullptr;
  VeskButton *mWebcamButton = nullptr;
  VeskButton *mRedoButton = nullptr;
  VeskButton *mCancelButton = nullptr;
  QLabel *mCaptureSizeLabel = nullptr;
  QLabel *mCaptureSize = nullptr;
  TooltipBarView *mCaptureTooltips = nullptr;

 private:
  void buildInterface();
  void imageSelected();
  void videoSelected();
  void webcamSelected();
  void redoSelected();
  void cancelSelected();
  void moveForWebcamButton(int dx);
  void setButtonsEnabled(bool enabled);

  CaptureSelectorProtocol *mParentObject = nullptr;
  UserDefaults &mDefaults;
  AudioDeviceServices mAudio;
  std::unique_ptr<AudioDeviceListController> _audioDeviceSelector;
  std::unique_ptr<MAAttachedWindow> _audioDevicePopOverWindow;
  PanelKeyboard mKeyboard;
};

}  // namespace vesk
