#include "capturekit/FullFrameCapture.h"

#include "capturekit/SetupException.h"
#include "log/HVLog.h"
#include "platform/X11CursorImage.h"
#include "platform/X11ScreenGrabber.h"

#include <X11/Xlib.h>

namespace vesk {

FullFrameCapture::FullFrameCapture(const tagHVNImageFormat &format, ObjectRef<CapturePosition> position)
    : mFormat(format), mPosition(std::move(position)) {}

FullFrameCapture::~FullFrameCapture() {
  mGrabber.reset();   // detaches its segment from the display before the display closes
}

void FullFrameCapture::prepare() {
  if (mFormat.pixelFormat != HVNPixelFormat::BGRA || mFormat.bytesPerPixel != 4)
    throw SetupException("Unsupported screen pixel format", int(mFormat.pixelFormat));
  auto display = X11Access::openDisplay();
  if (!display) throw SetupException("Cannot reach the X server: " + display.error().toStdString(), 0);
  mDisplay = std::move(*display);
  mGrabber = std::make_unique<X11ScreenGrabber>(mDisplay.get());
  // One grab now sets up the shared memory, so the first frame of the recording is not late.
  CaptureBuffer warmUp(mFormat);
  QPoint origin;
  if (!captureFrame(warmUp, origin)) throw SetupException("Cannot read the screen", 0);
}

bool FullFrameCapture::captureFrame(CaptureBuffer &buffer, QPoint &origin) {
  QPoint pointer;
  if (mPosition->followsPointer()) {
    Window root, child;
    int rootX = 0, rootY = 0, x, y;
    unsigned mask;
    XQueryPointer(mDisplay.get(), DefaultRootWindow(mDisplay.get()), &root, &child, &rootX, &rootY, &x, &y, &mask);
    pointer = {rootX, rootY};
  }
  origin = mPosition->originFor(pointer);
  QImage *view = buffer.getImageView();
  if (!view) return false;
  auto grabbed = mGrabber->grabInto(QRect(origin, QSize(int(mFormat.width), int(mFormat.height))), *view);
  if (!grabbed) HVLogWithPrefix(LogCategory::Error, "Screen grab failed: %s", qPrintable(grabbed.error()));
  return grabbed.has_value();
}

XFixesCursorCapture::XFixesCursorCapture() = default;
XFixesCursorCapture::~XFixesCursorCapture() = default;

void XFixesCursorCapture::prepare() {
  auto display = X11Access::openDisplay();
  if (!display) throw SetupException("Cannot reach the X server: " + display.error().toStdString(), 0);
  mDisplay = std::move(*display);
}

void XFixesCursorCapture::drawCursor(CaptureBuffer &buffer, QPoint origin) {
  auto cursor = X11Cursor::current(mDisplay.get());
  if (!cursor) {
    // Recording goes on without the pointer; said once, not for every frame.
    if (!std::exchange(mWarned, true))
      HVLogWithPrefix(LogCategory::Verbose, "Recording without the pointer: %s", qPrintable(cursor.error()));
    return;
  }
  if (cursor->serial != mSerial || mCursor.isNull()) {
    mSerial = cursor->serial;
    mCursor = cursor->image.convertToFormat(QImage::Format_ARGB32);
  }
  if (mCursor.isNull()) return;
  const HVNImage picture(std::uint32_t(mCursor.width()), std::uint32_t(mCursor.height()), HVNPixelFormat::BGRA, 4,
                         mCursor.bits());
  const QPoint at = cursor->topLeft() - origin;
  (void)buffer.alphaBlit(picture, {at.x(), at.y(), mCursor.width(), mCursor.height()});
}

}  // namespace vesk
