/*
 * create() builds, in order: an MIT-SHM image header for the parent's visual, a shared segment
 * sized from its stride, a QImage over the same bytes, and a child window with its GC. It then
 * registers the surface as a native event filter. present() only sends and flushes requests and
 * sets mPresenting; the next image(), prepare() or destructor goes through waitForServer(), whose
 * XSync makes the program wait until the server has read the memory before it is touched again.
 * Expose events for the child window go to the handler given to setExposedHandler.
 */
#include "platform/X11SharedSurface.h"

#include "platform/X11ErrorTrap.h"
#include "platform/X11SharedMemory.h"

#include <QCoreApplication>

#include "platform/X11Handles.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <xcb/xcb.h>

#include <cstring>
#include <utility>

namespace vesk {

std::expected<std::unique_ptr<X11SharedSurface>, QString> X11SharedSurface::create(
    Display *display, unsigned long parent, QSize pixels) {
  if (display == nullptr || parent == 0 || pixels.isEmpty())
    return std::unexpected(QStringLiteral("no window to cover"));
  if (!XShmQueryExtension(display)) return std::unexpected(QStringLiteral("no shared memory"));
  // One trap spans the whole setup, so errors from the attribute query, window creation, GC and
  // map are all read by the check after XMapWindow.
  X11ErrorTrap trap(display);
  XWindowAttributes parentAttributes{};
  if (!XGetWindowAttributes(display, parent, &parentAttributes) || trap.check())
    return std::unexpected(QStringLiteral("the window is gone"));

  std::unique_ptr<X11SharedSurface> surface(new X11SharedSurface);
  surface->mDisplay = display;
  // A local that XShmCreateImage records; the image's obdata is replaced below by the segment's
  // own info, which outlives this function.
  XShmSegmentInfo header{};
  surface->mXImage =
      XShmCreateImage(display, parentAttributes.visual, unsigned(parentAttributes.depth), ZPixmap,
                      nullptr, &header, unsigned(pixels.width()), unsigned(pixels.height()));
  if (surface->mXImage == nullptr) return std::unexpected(QStringLiteral("XShmCreateImage failed"));
  // A stride of exactly four bytes per pixel, with no padding, lets the segment be sized from
  // bytes_per_line and shared with the QImage; for example, 800 pixels wide needs bytes_per_line
  // 3200.
  if (!isNativeRgb32(*surface->mXImage) || surface->mXImage->bytes_per_line != pixels.width() * 4)
    return std::unexpected(QStringLiteral("the window's pixels are not 32-bit BGRX"));
  // For example, 800 by 600 pixels gives 3200 × 600 = 1,920,000 bytes.
  surface->mMemory = X11SharedMemory::attach(
      display, std::size_t(surface->mXImage->bytes_per_line) * pixels.height());
  if (!surface->mMemory) return std::unexpected(QStringLiteral("shared memory refused"));
  surface->mXImage->data = surface->mMemory->data();
  surface->mXImage->obdata = surface->mMemory->obdata();
  // The QImage does not own these bytes. mMemory is declared before mImage, so members are
  // destroyed in reverse order and the image goes first.
  surface->mImage = QImage(reinterpret_cast<uchar *>(surface->mMemory->data()), pixels.width(),
                           pixels.height(), surface->mXImage->bytes_per_line, QImage::Format_RGB32);

  XSetWindowAttributes attributes{};
  attributes.background_pixmap = None;   // nothing drawn by the server before the first present
  attributes.event_mask = ExposureMask;  // and nothing else: input goes on to the parent
  attributes.do_not_propagate_mask = 0;
  surface->mWindow = XCreateWindow(display, parent, 0, 0, unsigned(pixels.width()),
                                   unsigned(pixels.height()), 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
  surface->mGc = XCreateGC(display, surface->mWindow, 0, nullptr);
  XMapWindow(display, surface->mWindow);
  if (auto error = trap.check()) return std::unexpected(error->text);
  // The filter is installed only once every step has succeeded, so no early error return leaves it
  // registered; the destructor removes it.
  QCoreApplication::instance()->installNativeEventFilter(surface.get());
  return surface;
}

X11SharedSurface::~X11SharedSurface() {
  // Waits before the window and memory go, so any present still pending has been read by the
  // server first.
  waitForServer();
  if (QCoreApplication::instance() != nullptr)
    QCoreApplication::instance()->removeNativeEventFilter(this);
  X11ErrorTrap trap(mDisplay);  // the parent, and with it the window, may be gone already
  if (mGc != nullptr) XFreeGC(mDisplay, mGc);
  if (mWindow != 0) XDestroyWindow(mDisplay, mWindow);
  trap.check();
  // Releases the header alone; the pixels stay with mMemory, which is destroyed after this body
  // runs.
  XImageHeaderDeleter{}(mXImage);
}

QImage &X11SharedSurface::image() {
  waitForServer();
  return mImage;
}

void X11SharedSurface::waitForServer() {
  // std::exchange reads and clears the flag in one step, so only the first caller after a present
  // pays for the round trip. XSync returns once the server has handled every request sent, the
  // XShmPutImage calls included.
  if (!std::exchange(mPresenting, false)) return;
  XSync(mDisplay, False);
}

void X11SharedSurface::prepare() {
  waitForServer();
  const int screen = DefaultScreen(mDisplay);
  // The grab is taken from the root's origin at the image's size, so it is made only when that
  // rectangle fits on the screen. Otherwise the pages are first written by the memset alone.
  if (mImage.width() <= DisplayWidth(mDisplay, screen) &&
      mImage.height() <= DisplayHeight(mDisplay, screen)) {
    X11ErrorTrap trap(mDisplay);
    XShmGetImage(mDisplay, DefaultRootWindow(mDisplay), mXImage, 0, 0, AllPlanes);
    trap.check();  // a refusal shows again at the first present
  }
  // Wipes the whole segment, not only the image's rows, so no grabbed screen content remains.
  std::memset(mMemory->data(), 0, mMemory->bytes());
}

void X11SharedSurface::present(const QRegion &region) {
  // Clipping first keeps every XShmPutImage inside the image. A region wholly outside it sends
  // nothing and leaves mPresenting as it was.
  const QRegion shown = region.intersected(mImage.rect());
  if (shown.isEmpty()) return;
  for (const QRect &rect : shown) {
    // Source and destination coordinates are the same because the child window sits at the
    // parent's top-left with the image's size. The final False asks for no completion event;
    // waitForServer's XSync stands in for it.
    XShmPutImage(mDisplay, mWindow, mGc, mXImage, rect.x(), rect.y(), rect.x(), rect.y(),
                 unsigned(rect.width()), unsigned(rect.height()), False);
  }
  // The server reads the memory as it handles the requests, after this returns.
  XFlush(mDisplay);
  mPresenting = true;
}

bool X11SharedSurface::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto *event = static_cast<const xcb_generic_event_t *>(message);
  // The top bit of response_type marks events delivered through SendEvent; masking it lets those
  // count as Expose too.
  if ((event->response_type & 0x7f) != XCB_EXPOSE) return false;
  const auto *expose = reinterpret_cast<const xcb_expose_event_t *>(event);
  if (expose->window != mWindow) return false;
  if (mOnExposed) mOnExposed(QRect(expose->x, expose->y, expose->width, expose->height));
  // Returning true stops Qt from handling this expose as well.
  return true;
}

}  // namespace vesk
