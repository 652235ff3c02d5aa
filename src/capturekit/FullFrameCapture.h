#pragma once

#include "capturekit/CapturePosition.h"
#include "capturekit/ObjectRef.h"
#include "capturekit/ScreenCapture.h"
#include "platform/X11Access.h"

#include <memory>

namespace vesk {

class X11ScreenGrabber;

// Grabs the recorded rectangle of the X screen into each frame buffer on a connection of its own
// that only the capture thread uses once prepared. Its frame buffers live in shared memory the X
// server writes each grab into, so a frame is never copied (1080p: 8 MB a frame); where that
// cannot be (no MIT-SHM, a rectangle partly off the screen, another pixel layout) the grab is
// copied into the buffer, opaque. In place, the fourth byte of each pixel is what the server
// leaves there: readers of frames take B, G and R only.
class FullFrameCapture : public ScreenCapture {
 public:
  FullFrameCapture(const tagHVNImageFormat &format, ObjectRef<CapturePosition> position);
  ~FullFrameCapture() override;

  tagHVNImageFormat format() const override { return mFormat; }
  // Opens the connection; throws SetupException without an X server or when the screen cannot be
  // read.
  void prepare() override;
  // A buffer in shared memory, grabbed into once so the server has touched its pages before the
  // first frame; plain memory when the server refuses shared memory.
  ObjectRef<CaptureBuffer> makeBuffer() override;
  bool captureFrame(CaptureBuffer &buffer, QPoint &origin) override;

 private:
  tagHVNImageFormat mFormat;
  ObjectRef<CapturePosition> mPosition;
  // Shared with the buffers in shared memory, which detach from it before it closes.
  std::shared_ptr<Display> mDisplay;
  std::unique_ptr<X11ScreenGrabber> mGrabber;
  bool mReserved = false;   // the copying grab's own segment is ready
};

// Draws the X server's current pointer (XFixes) into each frame, on a connection of its own. The
// pointer's picture is converted only when the server says it changed.
class XFixesCursorCapture : public CursorCapture {
 public:
  XFixesCursorCapture();
  ~XFixesCursorCapture() override;

  void prepare() override;
  void drawCursor(CaptureBuffer &buffer, QPoint origin) override;

 private:
  X11DisplayPtr mDisplay;
  unsigned long mSerial = 0;
  QImage mCursor;   // Format_ARGB32 (straight alpha), B,G,R,A in memory
  QPoint mHotSpot;
  bool mWarned = false;
};

}  // namespace vesk
