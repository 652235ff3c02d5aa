#include "platform/X11SegmentPageIn.h"

#include "platform/X11ErrorTrap.h"
#include "platform/X11Handles.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace vesk {

namespace {

// Sizing a backing store makes two ids (its segment and a pixmap); a few more leave room.
constexpr unsigned long kMostNewIds = 8;
// A strip the server reads in a few milliseconds, even where a page costs tens of microseconds.
constexpr std::size_t kStripBytes = 1024 * 1024;
// Written into the memory and looked for in what the server read: names the segment.
constexpr std::uint32_t kMark = 0x005ac3e1;

}  // namespace

X11SegmentPageIn::X11SegmentPageIn() {
  const auto display = X11Access::display();
  const auto connection = X11Access::xcbConnection();
  if (!display || !connection) return;
  mDisplayName = QByteArray(DisplayString(*display));
  mQtConnection = *connection;
  mFirstId = xcb_generate_id(mQtConnection);
}

void X11SegmentPageIn::madeSegment() {
  if (mQtConnection == nullptr) return;
  const unsigned long last = xcb_generate_id(mQtConnection);
  // None when the counter moved to another range meanwhile.
  if (last <= mFirstId || last - mFirstId > kMostNewIds + 1) return;
  for (unsigned long id = mFirstId + 1; id < last; ++id) mNewIds.push_back(id);
}

std::expected<void, QString> X11SegmentPageIn::pageIn(unsigned char *pixels, QSize size,
                                                      std::size_t bytesPerLine,
                                                      std::stop_token stop) const {
  if (mNewIds.empty() || pixels == nullptr || size.width() < 2 || size.height() < 1)
    return std::unexpected(QStringLiteral("no new segment to read"));
  auto opened = X11Access::openDisplay(mDisplayName);
  if (!opened) return std::unexpected(opened.error());
  Display *display = opened->get();
  if (!XShmQueryExtension(display)) return std::unexpected(QStringLiteral("no shared memory"));
  const int screen = DefaultScreen(display);
  const auto depth = unsigned(DefaultDepth(display, screen));
  XShmSegmentInfo segment{};
  segment.shmaddr = reinterpret_cast<char *>(pixels);
  const XImageHeaderPtr header(
      XShmCreateImage(display, DefaultVisual(display, screen), depth, ZPixmap,
                      reinterpret_cast<char *>(pixels), &segment, unsigned(size.width()),
                      unsigned(size.height())));
  if (!header || header->bits_per_pixel != 32 || std::size_t(header->bytes_per_line) != bytesPerLine)
    return std::unexpected(QStringLiteral("the screen's pixels are not 32-bit"));

  const int stripRows = int(std::clamp<std::size_t>(kStripBytes / bytesPerLine, 1,
                                                     std::size_t(size.height())));
  X11ErrorTrap trap(display);
  const Pixmap strip = XCreatePixmap(display, RootWindow(display, screen), unsigned(size.width()),
                                     unsigned(stripRows), depth);
  const GC gc = XCreateGC(display, strip, 0, nullptr);
  const auto release = [&] {
    XFreeGC(display, gc);
    XFreePixmap(display, strip);
    trap.check();
  };

  // The one candidate through which the server reads the mark back. In the second pixel: a page's
  // first byte may be written meanwhile (BackingStoreWarmUp's writers).
  std::memcpy(pixels + 4, &kMark, sizeof kMark);
  bool found = false;
  for (const unsigned long candidate : mNewIds) {
    segment.shmseg = candidate;
    XShmPutImage(display, strip, gc, header.get(), 1, 0, 0, 0, 1, 1, False);
    if (trap.check()) continue;  // not a segment
    const XImagePtr read(XGetImage(display, strip, 0, 0, 1, 1, AllPlanes, ZPixmap));
    if (read && (XGetPixel(read.get(), 0, 0) & 0xffffff) == kMark) {
      found = true;
      break;
    }
  }
  if (!found) {
    release();
    return std::unexpected(QStringLiteral("the segment is not among the new ids"));
  }
  for (int row = 0; row < size.height() && !stop.stop_requested(); row += stripRows) {
    const int rows = std::min(stripRows, size.height() - row);
    XShmPutImage(display, strip, gc, header.get(), 0, row, 0, 0, unsigned(size.width()),
                 unsigned(rows), False);
    // Waits for the server: the next strip goes once this one is read, others served between.
    XSync(display, False);
  }
  const auto error = trap.check();
  release();
  if (error) return std::unexpected(error->text);
  return {};
}

}  // namespace vesk
