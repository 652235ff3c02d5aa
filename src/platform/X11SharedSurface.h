#pragma once

#include "platform/X11Access.h"

#include <QAbstractNativeEventFilter>
#include <QImage>
#include <QRegion>

#include <expected>
#include <functional>
#include <memory>

// Xlib's own spelling, so this header can name an image without pulling in Xlib's macros.
typedef struct _XImage XImage;
typedef struct _XGC *GC;

namespace vesk {

class X11SharedMemory;

// A picture the X server shows in a child window of its own that covers a window of ours: the
// program draws into `image()`, whose pixels are a shared-memory segment the server reads in place
// (XShmPutImage), and `present()` hands the server the parts that changed.
//
// Why not the toolkit's own drawing memory: the server pays for every page of a segment the first
// time it reads it, in a virtual machine several times the cost of the copy itself, and the
// toolkit's memory is only read once a window first shows. This memory is readied by `prepare()`
// (the server writes each page once) before it is ever needed, and kept.
//
// The child window takes no input: pointer and keys go on to the window beneath it, with that
// window's cursor. Its background is None, so the server shows nothing of its own before the first
// present; parts uncovered later (another window moved off it) are reported to `onExposed`.
// GUI thread only, on Qt's own X connection.
class X11SharedSurface : public QAbstractNativeEventFilter {
 public:
  // A surface of `pixels` (device pixels) at the top-left of `parent`. An error where the server
  // offers no shared memory or the parent's visual is not 32-bit BGRX, which the caller meets by
  // drawing the ordinary way.
  static std::expected<std::unique_ptr<X11SharedSurface>, QString> create(Display *display,
                                                                          unsigned long parent,
                                                                          QSize pixels);
  ~X11SharedSurface() override;
  X11SharedSurface(const X11SharedSurface &) = delete;
  X11SharedSurface &operator=(const X11SharedSurface &) = delete;

  // RGB32 over the shared memory, to draw into. Waits first until the server has read what was
  // last presented.
  QImage &image();
  unsigned long window() const { return mWindow; }

  // Has the server write every page of the memory once (a grab of the screen at the surface's
  // size), then wipes it: nothing of the screen stays.
  void prepare();
  // Shows the parts of `region` (device pixels). Returns once the requests are sent: the server
  // reads the memory while the program goes on (drawing another surface), and `image()` waits
  // for it.
  void present(const QRegion &region);
  // Called with the parts of the window uncovered (device pixels), which need presenting again.
  void setExposedHandler(std::function<void(const QRect &)> handler) {
    mOnExposed = std::move(handler);
  }

  bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

 private:
  X11SharedSurface() = default;
  // Until the server has handled the last present.
  void waitForServer();

  Display *mDisplay = nullptr;
  unsigned long mWindow = 0;
  GC mGc = nullptr;
  std::unique_ptr<X11SharedMemory> mMemory;
  XImage *mXImage = nullptr;  // a header over mMemory, which is not its to free
  QImage mImage;
  bool mPresenting = false;   // a present the server may not have read yet
  std::function<void(const QRect &)> mOnExposed;
};

}  // namespace vesk
