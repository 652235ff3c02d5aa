#pragma once

#include "capture/VideoRecordingResult.h"

#include <QRectF>

namespace vesk {

// What the capture control reports to the application controller. Every call comes on the GUI
// thread, from inside the capture control's own event handling.
class CaptureControlProtocol {
 public:
  virtual ~CaptureControlProtocol() = default;
  // A non-empty region was selected and the capture-type panel is up. The controller answers with
  // CaptureControl::captureImageFromScreenImagesArray(rect).
  virtual void captureRegionSelected(const QRectF &rect) = 0;
  // "Image" was chosen: the controller writes the kept image (CaptureControl::saveCurrentImageToFile)
  // and opens it.
  virtual void captureImageWithRect(const QRectF &rect) = 0;
  // "Video" was chosen.
  virtual void captureVideoWithRect(const QRectF &rect) {}
  // A recording ended: `result.success` after a stop, not after a cancel or a redo.
  virtual void videoCaptureFinishedWithRect(const QRectF &rect, const VideoRecordingResult &result) {}
  // The selection was cancelled, or was empty.
  virtual void userCanceledSelection() = 0;
};

}  // namespace vesk
