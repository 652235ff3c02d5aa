#pragma once

#include "widgets/ButtonPanelController.h"

#include <QSizeF>

class QLabel;

namespace vesk {

class StretchedImageView;
class TooltipBarView;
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
// region selector keeps the keys. GUI thread only.
class CaptureSelectorController : public ButtonPanelController {
  Q_OBJECT
 public:
  explicit CaptureSelectorController(CaptureSelectorProtocol *parent, QObject *owner = nullptr);
  ~CaptureSelectorController() override;

  void setParentObject(CaptureSelectorProtocol *parent) { mParentObject = parent; }

  // The selection's size in points, shown in pixels of the panel's display.
  void setCaptureSize(QSizeF size);
  // Webcam button shown or hidden (closing or opening its gap), video button and tooltips.
  void adjustControls();
  void setWebcamTooltip();

  void showWindow() override;

  // Outlets.
  StretchedImageView *ib_ButtonView = nullptr;
  VeskButton *ib_ImageButton = nullptr;
  VeskButton *ib_VideoButton = nullptr;
  VeskButton *ib_WebcamButton = nullptr;
  VeskButton *ib_RedoButton = nullptr;
  VeskButton *ib_CancelButton = nullptr;
  QLabel *ib_CaptureSizeLabel = nullptr;
  QLabel *ib_CaptureSize = nullptr;
  TooltipBarView *ib_CaptureTooltips = nullptr;

 private:
  void buildInterface();
  void imageSelected();
  void videoSelected();
  void webcamSelected();
  void redoSelected();
  void cancelSelected();
  void moveForWebcamButton(int dx);

  CaptureSelectorProtocol *mParentObject = nullptr;
};

}  // namespace vesk
