#pragma once

#include "capturekit/CapturePosition.h"
#include "capturekit/ObjectRef.h"
#include "capturekit/ScreenCapture.h"
#include "platform/X11Access.h"

#include <memory>

namespace vesk {

class X11ScreenGrabber;

// Grabs the recorded rectangle of the X screen into each frame buffer (shared memory, or plain
// requests when the server refuses it), on a connection of its own that only the capture thread
// uses once prepared. The buffer is the grab's destination, so no frame is copied twice.
class FullFrameCapture : public ScreenCapture {
 public:
  FullFrameCapture(const tagHVNImageFormat &format, ObjectRef<CapturePosition> position);
  ~FullFrameCapture() override;

  tagHVNImageFormat format() const override { return mFormat; }
  // Opens the connection; throws SetupException without an X server.
  void prepare() override;
  bool captureFrame(CaptureBuffer &buffer, QPoint &origin) override;

 private:
  tagHVNImageFormat mFormat;
  ObjectRef<CapturePosition> mPosition;
  X11DisplayPtr mDisplay;
  std::unique_ptr<X11ScreenGrabber> mGrabber;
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
