#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include "platform/X11Access.h"

#include <expected>
#include <memory>

// Xlib's own spelling, so this header can name an image without pulling in Xlib's macros.
typedef struct _XImage XImage;

namespace vesk {

class X11SharedMemory;

// Copies what the screen shows from the root window of one X connection: XShmGetImage into a
// shared-memory segment the grabber keeps (and grows) between grabs, or a plain XGetImage when the
// server refuses shared memory (a remote display, a server without MIT-SHM). One grabber serves
// any number of grabs of any size, so a recorder can grab frame after frame without new segments.
//
// Rectangles are in X11 root coordinates (device pixels, y down). The part of a rectangle outside
// the root window comes back black. Results are QImage::Format_RGB32 (opaque).
//
// A grabber uses its display from one thread at a time: Qt's connection on the GUI thread, or a
// private connection (X11Access::openDisplay) owned by a worker thread.
class X11ScreenGrabber {
 public:
  enum class Transport { SharedMemory, Plain };

  // `display` is not owned and must outlive the grabber.
  explicit X11ScreenGrabber(Display *display, Transport preferred = Transport::SharedMemory);
  // A grabber with a connection of its own, which it closes last.
  explicit X11ScreenGrabber(X11DisplayPtr display, Transport preferred = Transport::SharedMemory);
  ~X11ScreenGrabber();
  X11ScreenGrabber(const X11ScreenGrabber &) = delete;
  X11ScreenGrabber &operator=(const X11ScreenGrabber &) = delete;

  std::expected<QImage, QString> grab(const QRect &rootRect);
  // The same into an existing image of the rectangle's size (Format_RGB32 or Format_ARGB32), so a
  // recorder grabs frame after frame into its own buffers without allocating.
  std::expected<void, QString> grabInto(const QRect &rootRect, QImage &into);

  // Makes the shared-memory segment ready for grabs of up to `size` pixels now (its pages touched
  // by us and by the server, then wiped), so the first grab after start-up costs no more than the
  // next ones.
  void reserve(QSize size);

  // Shared memory of `bytes` on this grabber's display that grabs can go straight into (a frame
  // buffer that lives in it); none once the server has refused shared memory. The display must
  // outlive it.
  std::unique_ptr<X11SharedMemory> attachSegment(std::size_t bytes);
  // Grabs `rootRect` straight into `segment`, rows of `rootRect.width() * 4` bytes, B,G,R and a
  // fourth byte the server leaves as it likes: no copy. False, with nothing grabbed, when that
  // cannot be (the rectangle is not wholly on the root window, the server's pixels have another
  // layout or it refused shared memory): grabInto() then copies.
  std::expected<bool, QString> grabInPlace(const QRect &rootRect, X11SharedMemory &segment);

  // How the last grab was made (shared memory until the server refuses it).
  Transport transport() const { return mTransport; }
  // Size of the root window in device pixels.
  QSize rootSize() const;

 private:
  // An image over the segment's memory, which is not the image's to free.
  struct SegmentImageDeleter {
    void operator()(XImage *image) const;
  };
  using SegmentImage = std::unique_ptr<XImage, SegmentImageDeleter>;
  // An image over `segment` for `area` (nothing grabbed yet), and the grab into it.
  SegmentImage segmentImage(const QRect &area, X11SharedMemory &segment) const;
  std::expected<void, QString> fetch(XImage &image, const QRect &area);
  std::expected<SegmentImage, QString> grabIntoSegment(const QRect &area);
  std::expected<void, QString> grabShared(const QRect &area, QImage &into, QPoint at);
  std::expected<void, QString> grabPlain(const QRect &area, QImage &into, QPoint at);
  bool ensureSegment(std::size_t bytes);

  X11DisplayPtr mOwnedDisplay;   // declared first: closed after the segment is detached
  Display *mDisplay = nullptr;
  Transport mTransport = Transport::SharedMemory;
  std::unique_ptr<X11SharedMemory> mSegment;
};

}  // namespace vesk
