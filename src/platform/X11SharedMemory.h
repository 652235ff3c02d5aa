#pragma once

#include "platform/X11Access.h"

#include <cstddef>
#include <memory>

// Xlib's own spelling, so this header can name an image without pulling in Xlib's macros.
typedef struct _XImage XImage;

namespace vesk {

// B, G, R, X in memory (the common layout of 24- and 32-bit TrueColor visuals on a little-endian
// server): exactly QImage's RGB32 once the unused byte is set, so pixels go across unconverted.
bool isNativeRgb32(const XImage &image);

// A System V shared-memory segment attached to an X server through MIT-SHM, for images the server
// reads or writes in place (XShmGetImage, XShmPutImage). The segment is marked for removal as soon
// as the server has attached it, so it disappears with the last detach even after a crash. The
// display must outlive it; it is used from the display's thread only.
class X11SharedMemory {
 public:
  // Nothing when the server refuses shared memory (a remote display, no MIT-SHM) or the system
  // has no segment of that size to give.
  static std::unique_ptr<X11SharedMemory> attach(Display *display, std::size_t bytes);
  ~X11SharedMemory();
  X11SharedMemory(const X11SharedMemory &) = delete;
  X11SharedMemory &operator=(const X11SharedMemory &) = delete;

  char *data() const;
  std::size_t bytes() const { return mBytes; }
  // What XShmGetImage and XShmPutImage find the segment by: an image's `obdata`.
  char *obdata() const;

 private:
  struct Info;  // MIT-SHM's XShmSegmentInfo
  X11SharedMemory(Display *display, std::size_t bytes);

  Display *mDisplay = nullptr;
  std::unique_ptr<Info> mInfo;
  std::size_t mBytes = 0;
  bool mAttachedToServer = false;
};

}  // namespace vesk
