#pragma once

#include "capture/CaptureResult.h"

namespace vesk {

// What the capture control hands back to the program around it. Every call comes on the GUI
// thread, from inside the capture control's own event handling.
class CaptureControlProtocol {
 public:
  virtual ~CaptureControlProtocol() = default;
  // A capture ended: an image written (or not), a recording ended, or the selection cancelled.
  virtual void captureFinished(const CaptureResult &result) = 0;
};

}  // namespace vesk
