#include "platform/X11SegmentPageIn.h"

#include <QFile>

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

using PageInError = X11SegmentPageIn::Error;

std::unexpected<PageInError> pageInFailure(PageInError::Kind kind, const QString &text) {
  return std::unexpected(PageInError{kind, text});
}

// Whether `address` lies in memory this process shares with another (a shared mapping in
// /proc/self/maps): Qt's store memory is the server's segment there, else memory of its own.
bool inSharedMapping(const void *address) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return false;
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  // Read whole: the file tells no size. "begin-end perms offset device inode path", the fourth
  // letter of perms 's' where shared.
  for (const QByteArray &line : maps.readAll().split('\n')) {
    const qsizetype dash = line.indexOf('-');
    const qsizetype space = line.indexOf(' ');
    if (dash < 0 || space < dash || line.size() < space + 5) continue;
    bool beginOk = false;
    bool endOk = false;
    const auto begin = std::uintptr_t(line.left(dash).toULongLong(&beginOk, 16));
    const auto end = std::uintptr_t(line.mid(dash + 1, space - dash - 1).toULongLong(&endOk, 16));
    if (beginOk && endOk && at >= begin && at < end) return line.at(space + 4) == 's';
  }
  return false;
}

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
  if (last <= mFirstId || last - mFirstId > kMostNewIds + 1) {
    mIdsMoved = true;
    return;
  }
  for (unsigned long id = mFirstId + 1; id < last; ++id) mNewIds.push_back(id);
}

std::expected<void, PageInError> X11SegmentPageIn::pageIn(unsigned char *pixels, QSize size,
                                                          std::size_t bytesPerLine,
                                                          std::stop_token stop) const {
  using Kind = PageInError::Kind;
  if (pixels == nullptr || size.width() < 2 || size.height() < 1)
    return pageInFailure(Kind::Unavailable, QStringLiteral("no pixels to read"));
  if (mQtConnection == nullptr) return pageInFailure(Kind::Unavailable, QStringLiteral("not on X11"));
  if (mIdsMoved)
    return pageInFailure(Kind::Unavailable, QStringLiteral("Qt's ids moved to another range"));
  if (!inSharedMapping(pixels))
    return pageInFailure(Kind::NotShared, QStringLiteral("the memory is not shared"));
  if (mNewIds.empty()) return pageInFailure(Kind::NotFound, QStringLiteral("Qt made no ids"));
  auto opened = X11Access::openDisplay(mDisplayName);
  if (!opened) return pageInFailure(Kind::Unavailable, opened.error());
  Display *display = opened->get();
  if (!XShmQueryExtension(display))
    return pageInFailure(Kind::Unavailable, QStringLiteral("no shared memory on the server"));
  const int screen = DefaultScreen(display);
  const auto depth = unsigned(DefaultDepth(display, screen));
  XShmSegmentInfo segment{};
  segment.shmaddr = reinterpret_cast<char *>(pixels);
  const XImageHeaderPtr header(
      XShmCreateImage(display, DefaultVisual(display, screen), depth, ZPixmap,
                      reinterpret_cast<char *>(pixels), &segment, unsigned(size.width()),
                      unsigned(size.height())));
  if (!header || header->bits_per_pixel != 32 || std::size_t(header->bytes_per_line) != bytesPerLine)
    return pageInFailure(Kind::Unavailable, QStringLiteral("the screen's pixels are not 32-bit"));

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
    return pageInFailure(Kind::NotFound, QStringLiteral("none of the %1 ids Qt made is the segment")
                                             .arg(mNewIds.size()));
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
  if (error) return pageInFailure(Kind::Unavailable, error->text);
  return {};
}

}  // namespace vesk
