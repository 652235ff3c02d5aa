/*
 * Copies rectangles of the root window into QImages, by XShmGetImage into one segment kept between
 * grabs while the server accepts shared memory, else by XGetImage. grabInto clips the rectangle to
 * the root, blackens the rest, and tries grabShared (ensureSegment, segmentImage, fetch, then
 * copyInto); the first shared-memory failure drops the segment and switches the transport to Plain
 * for good. grabInPlace skips the copy when the server's rows are packed 32-bit pixels, and
 * reserve sizes the segment and has the server write it once ahead of the first grab.
 */
#include "platform/X11ScreenGrabber.h"

#include "platform/LargeImage.h"
#include "platform/X11ErrorTrap.h"
#include "platform/X11Handles.h"
#include "platform/X11SharedMemory.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <bit>
#include <cstring>

namespace vesk {

namespace {

// The lowest set bit is where the channel starts, e.g. 0xf800 (16-bit red) gives 11; an empty mask
// gives 0.
int maskShift(unsigned long mask) { return mask == 0 ? 0 : std::countr_zero(mask); }

// Scales a channel of any width (5, 6, 8, 10 bits...) to 8 bits.
quint32 channel(unsigned long pixel, unsigned long mask) {
  // A visual without this channel reads as 0, which also keeps the division below off a zero
  // maximum.
  if (mask == 0) return 0;
  const int shift = maskShift(mask);
  const unsigned long max = mask >> shift;
  // E.g. 5-bit red, mask 0xf800, pixel 0x8000: 0x8000 >> 11 is 16, max is 31, and 16 * 255 / 31
  // gives 131.
  return static_cast<quint32>(((pixel & mask) >> shift) * 255 / max);
}

// One row of native pixels made opaque. A recorder copies every pixel of every frame through
// here: the fixed blocks let the compiler use vector instructions at -O2 too, where a plain loop
// of unknown length stays one pixel at a time.
void copyOpaqueRow(const quint32 *__restrict src, quint32 *__restrict dst, int width) {
  constexpr int kBlock = 8;
  int x = 0;
  // Setting the top byte makes each pixel opaque whatever the server left in the fourth byte.
  for (; x + kBlock <= width; x += kBlock)
    for (int i = 0; i < kBlock; ++i) dst[x + i] = src[x + i] | 0xff000000u;
  // The tail of fewer than eight pixels, e.g. 3 of a width of 1923.
  for (; x < width; ++x) dst[x] = src[x] | 0xff000000u;
}

void copyInto(const XImage &image, QImage &into, QPoint at) {
  const int w = image.width;
  const int h = image.height;
  // Source rows lie bytes_per_line apart, which may exceed width * 4; only the first width pixels
  // of each are copied.
  if (isNativeRgb32(image)) {
    for (int y = 0; y < h; ++y) {
      const auto *src = reinterpret_cast<const quint32 *>(image.data + std::size_t(y) * image.bytes_per_line);
      // The area lands at `at` in the destination, its offset within a rectangle that was clipped
      // to the root.
      auto *dst = reinterpret_cast<quint32 *>(into.scanLine(at.y() + y)) + at.x();
      copyOpaqueRow(src, dst, w);
    }
    return;
  }
  // Any other TrueColor layout (16-bit, 30-bit, the other byte order): slow but right.
  auto *mutableImage = const_cast<XImage *>(&image);
  for (int y = 0; y < h; ++y) {
    auto *dst = reinterpret_cast<quint32 *>(into.scanLine(at.y() + y)) + at.x();
    for (int x = 0; x < w; ++x) {
      const unsigned long pixel = XGetPixel(mutableImage, x, y);
      dst[x] = 0xff000000u | channel(pixel, image.red_mask) << 16 | channel(pixel, image.green_mask) << 8 |
               channel(pixel, image.blue_mask);
    }
  }
}

}  // namespace

// Only the header goes: data points into the segment's memory, which the segment owns and frees.
void X11ScreenGrabber::SegmentImageDeleter::operator()(XImage *image) const {
  XImageHeaderDeleter{}(image);
}

X11ScreenGrabber::X11ScreenGrabber(Display *display, Transport preferred)
    : mDisplay(display), mTransport(preferred) {
  // Without a display or MIT-SHM the grabber starts on Plain, so no grab tries shared memory.
  if (mTransport == Transport::SharedMemory && (mDisplay == nullptr || !XShmQueryExtension(mDisplay))) {
    mTransport = Transport::Plain;
  }
}

X11ScreenGrabber::X11ScreenGrabber(X11DisplayPtr display, Transport preferred)
    : X11ScreenGrabber(display.get(), preferred) {
  // Taken after the delegated constructor kept the raw pointer; as the first member it is
  // destroyed after the segment.
  mOwnedDisplay = std::move(display);
}

X11ScreenGrabber::~X11ScreenGrabber() = default;

QSize X11ScreenGrabber::rootSize() const {
  if (mDisplay == nullptr) return {};
  const int screen = DefaultScreen(mDisplay);
  return {DisplayWidth(mDisplay, screen), DisplayHeight(mDisplay, screen)};
}

bool X11ScreenGrabber::ensureSegment(std::size_t bytes) {
  // A segment at least as large is reused, so grabs of equal or smaller size attach nothing new.
  if (mSegment && mSegment->bytes() >= bytes) return true;
  // The old segment is let go before the new one attaches, so the two never exist together.
  mSegment.reset();
  mSegment = X11SharedMemory::attach(mDisplay, bytes);
  return mSegment != nullptr;
}

std::expected<void, QString> X11ScreenGrabber::grabShared(const QRect &area, QImage &into, QPoint at) {
  auto image = grabIntoSegment(area);
  if (!image) return std::unexpected(image.error());
  copyInto(**image, into, at);
  return {};
}

X11ScreenGrabber::SegmentImage X11ScreenGrabber::segmentImage(const QRect &area, X11SharedMemory &segment) const {
  const int screen = DefaultScreen(mDisplay);
  XShmSegmentInfo info{};
  SegmentImage image(XShmCreateImage(mDisplay, DefaultVisual(mDisplay, screen), DefaultDepth(mDisplay, screen),
                                     ZPixmap, nullptr, &info, area.width(), area.height()));
  // Null too when the server's rows would overrun the segment, sized at four bytes a pixel with no
  // padding.
  if (!image || std::size_t(image->bytes_per_line) * image->height > segment.bytes()) return {};
  // The image's data is the segment's memory, so the server's reply lands straight in it.
  image->data = segment.data();
  image->obdata = segment.obdata();
  return image;
}

std::expected<void, QString> X11ScreenGrabber::fetch(XImage &image, const QRect &area) {
  // An X error the request raises is caught here and returned as text with the failure.
  X11ErrorTrap trap(mDisplay);
  const Bool ok = XShmGetImage(mDisplay, DefaultRootWindow(mDisplay), &image, area.x(), area.y(), AllPlanes);
  if (auto error = trap.check(); !ok || error) {
    return std::unexpected(QStringLiteral("XShmGetImage failed: %1").arg(error ? error->text : QString()));
  }
  return {};
}

std::expected<X11ScreenGrabber::SegmentImage, QString> X11ScreenGrabber::grabIntoSegment(const QRect &area) {
  // Four bytes a pixel, e.g. 1920 x 1080 needs 8,294,400 bytes.
  if (!ensureSegment(std::size_t(area.width()) * area.height() * 4))
    return std::unexpected(QStringLiteral("shared memory refused"));
  SegmentImage image = segmentImage(area, *mSegment);
  if (!image) return std::unexpected(QStringLiteral("XShmCreateImage failed"));
  if (auto fetched = fetch(*image, area); !fetched) return std::unexpected(fetched.error());
  return image;
}

std::unique_ptr<X11SharedMemory> X11ScreenGrabber::attachSegment(std::size_t bytes) {
  // Null once the transport has fallen back to Plain.
  if (mTransport != Transport::SharedMemory) return nullptr;
  return X11SharedMemory::attach(mDisplay, bytes);
}

std::expected<bool, QString> X11ScreenGrabber::grabInPlace(const QRect &rootRect, X11SharedMemory &segment) {
  if (mDisplay == nullptr || mTransport != Transport::SharedMemory || rootRect.isEmpty() ||
      !QRect(QPoint(), rootSize()).contains(rootRect))
    return false;
  SegmentImage image = segmentImage(rootRect, segment);
  // False too when rows are padded past width * 4: the caller's segment is read as tightly packed
  // rows.
  if (!image || !isNativeRgb32(*image) || image->bytes_per_line != rootRect.width() * 4) return false;
  if (auto fetched = fetch(*image, rootRect); !fetched) return std::unexpected(fetched.error());
  return true;
}

std::expected<void, QString> X11ScreenGrabber::grabPlain(const QRect &area, QImage &into, QPoint at) {
  X11ErrorTrap trap(mDisplay);
  // XGetImage allocates a fresh image each grab; XImagePtr frees it with its data.
  XImagePtr image(XGetImage(mDisplay, DefaultRootWindow(mDisplay), area.x(), area.y(), unsigned(area.width()),
                            unsigned(area.height()), AllPlanes, ZPixmap));
  if (auto error = trap.check(); !image || error) {
    return std::unexpected(QStringLiteral("XGetImage failed: %1").arg(error ? error->text : QString()));
  }
  copyInto(*image, into, at);
  return {};
}

void X11ScreenGrabber::reserve(QSize size) {
  if (mTransport != Transport::SharedMemory || size.isEmpty()) return;
  const std::size_t bytes = std::size_t(size.width()) * size.height() * 4;
  if (!ensureSegment(bytes)) {
    // A refusal at this size sends every later grab through XGetImage.
    mSegment.reset();
    mTransport = Transport::Plain;
    return;
  }
  // The server maps the segment's pages only as it first writes them, which made the first grab
  // after start-up several times slower than the next ones: one grab of that size now has it write
  // them all. The picture is wiped at once; nothing of the screen stays in our memory.
  const QRect area = QRect(QPoint(), size).intersected(QRect(QPoint(), rootSize()));
  if (!area.isEmpty()) (void)grabIntoSegment(area);   // a refusal shows again at the first real grab
  std::memset(mSegment->data(), 0, bytes);
}

std::expected<QImage, QString> X11ScreenGrabber::grab(const QRect &rootRect) {
  if (rootRect.width() <= 0 || rootRect.height() <= 0) {
    return std::unexpected(QStringLiteral("empty rectangle"));
  }
  // A null image means the allocation failed.
  QImage result = LargeImage::create(rootRect.size(), QImage::Format_RGB32);
  if (result.isNull()) return std::unexpected(QStringLiteral("out of memory for %1 x %2 pixels")
                                                  .arg(rootRect.width()).arg(rootRect.height()));
  if (auto grabbed = grabInto(rootRect, result); !grabbed) return std::unexpected(grabbed.error());
  return result;
}

std::expected<void, QString> X11ScreenGrabber::grabInto(const QRect &rootRect, QImage &result) {
  if (mDisplay == nullptr) return std::unexpected(QStringLiteral("no X display"));
  if (rootRect.width() <= 0 || rootRect.height() <= 0) {
    return std::unexpected(QStringLiteral("empty rectangle"));
  }
  if (result.size() != rootRect.size() ||
      (result.format() != QImage::Format_RGB32 && result.format() != QImage::Format_ARGB32)) {
    return std::unexpected(QStringLiteral("the image does not fit the grabbed rectangle"));
  }
  // E.g. root 1920 x 1080, rootRect (-100, 0, 200 x 100): area is (0, 0, 100 x 100) and at is
  // (100, 0), with the left half left black.
  const QRect area = rootRect.intersected(QRect(QPoint(), rootSize()));
  if (area != rootRect) result.fill(Qt::black);
  if (area.isEmpty()) return {};
  const QPoint at = area.topLeft() - rootRect.topLeft();

  if (mTransport == Transport::SharedMemory) {
    // Success leaves the transport on SharedMemory; any failure falls through to the plain grab of
    // the same area.
    if (grabShared(area, result, at)) return {};
    // Refused once, refused always on this connection.
    mSegment.reset();
    mTransport = Transport::Plain;
  }
  return grabPlain(area, result, at);
}

}  // namespace vesk
