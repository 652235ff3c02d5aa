#pragma once

#include "capturekit/CaptureBuffer.h"
#include "capturekit/Object.h"
#include "capturekit/ObjectRef.h"

#include <QPoint>

namespace vesk {

// Fills a frame buffer with what the screen shows. Called on the capture thread only; `prepare`
// is called once on the driving thread before the first frame (it may throw SetupException).
class ScreenCapture : public virtual Object {
 public:
  virtual tagHVNImageFormat format() const = 0;
  virtual void prepare() {}
  // A frame buffer for the pool the frames travel in (after prepare, on the driving thread):
  // memory the capture can grab into best; plain memory unless it says otherwise.
  virtual ObjectRef<CaptureBuffer> makeBuffer() { return makeObject<CaptureBuffer>(format()); }
  // Grabs the frame; false when the grab failed (the slot is then missed, not recorded black).
  // `origin` (root coordinates of the buffer's top-left) is set to where the frame was taken.
  virtual bool captureFrame(CaptureBuffer &buffer, QPoint &origin) = 0;
};

// Draws the pointer into a grabbed frame whose top-left is at `origin` on the screen.
class CursorCapture : public virtual Object {
 public:
  virtual void prepare() {}
  virtual void drawCursor(CaptureBuffer &buffer, QPoint origin) = 0;
};

}  // namespace vesk
