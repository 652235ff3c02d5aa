#include "capturekit/FullFrameCapture.h"

#include "capturekit/SetupException.h"
#include "log/HVLog.h"
#include "platform/X11CursorImage.h"
#include "platform/X11ScreenGrabber.h"
#include "platform/X11SharedMemory.h"

#include <X11/Xlib.h>

#include <cstring>
#include <utility>

namespace vesk {
namespace {

// A frame buffer in shared memory that the X server grabs into directly. It keeps the connection
// open until its segment is detached: a writer may let go of a frame after the capture has gone.
class SharedFrameBuffer : public CaptureBuffer {
 public:
  SharedFrameBuffer(const tagHVNImageFormat &format, std::shared_ptr<Display> display,
                    std::unique_ptr<X11SharedMemory> segment)
      : CaptureBuffer(format.width, format.height, format.pixelFormat, format.bytesPerPixel,
                      reinterpret_cast<std::uint8_t *>(segment->data())),
        mDisplay(std::move(display)),
        mSegment(std::move(segment)) {}
  // The views over the memory go before the memory.
  ~SharedFrameBuffer() override { destroy(); }

  X11SharedMemory &segment() const { return *mSegment; }

 private:
  std::shared_ptr<Display> mDisplay;  // declared first: closed after the segment is detached
  std::unique_ptr<X11SharedMemory> mSegment;
};

}  // namespace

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
  mDisplay = std::shared_ptr<Display>(display->release(), X11DisplayCloser{});
  mGrabber = std::make_unique<X11ScreenGrabber>(mDisplay.get());
  if (!mGrabber->grab(QRect(0, 0, 1, 1))) throw SetupException("Cannot read the screen", 0);
}

ObjectRef<CaptureBuffer> FullFrameCapture::makeBuffer() {
  const QSize size(int(mFormat.width), int(mFormat.height));
  if (auto segment = mGrabber ? mGrabber->attachSegment(std::size_t(size.width()) * size.height() * 4) : nullptr) {
    auto buffer = makeObject<SharedFrameBuffer>(mFormat, mDisplay, std::move(segment));
    // The server maps the segment's pages as it first writes them, which made the first grab
    // several times slower: one grab now. Nothing of the screen stays in it.
    QPoint origin;
    (void)captureFrame(*buffer, origin);
    std::memset(buffer->data(), 0, buffer->byteCount());
    return buffer;
  }
  // Frames are copied from the grabber's own segment then, ready before the first frame.
  if (mGrabber && !std::exchange(mReserved, true)) mGrabber->reserve(size);
  return ScreenCapture::makeBuffer();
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
  const QRect rect(origin, QSize(int(mFormat.width), int(mFormat.height)));
  if (auto *shared = dynamic_cast<SharedFrameBuffer *>(&buffer)) {
    const auto inPlace = mGrabber->grabInPlace(rect, shared->segment());
    if (inPlace && *inPlace) return true;
    if (!inPlace) HVLogWithPrefix(LogCategory::Error, "Screen grab failed: %s", qPrintable(inPlace.error()));
  }
  QImage *view = buffer.getImageView();
  if (!view) return false;
  auto grabbed = mGrabber->grabInto(rect, *view);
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
