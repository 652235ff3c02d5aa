#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace vesk {

// Owners of what Xlib hands out: memory to give back with XFree(), images with XDestroyImage().
struct XFreeDeleter {
  void operator()(void *data) const {
    if (data != nullptr) XFree(data);
  }
};
template <typename T>
using XFreePtr = std::unique_ptr<T, XFreeDeleter>;

struct XImageDeleter {
  void operator()(XImage *image) const {
    if (image != nullptr) XDestroyImage(image);
  }
};
using XImagePtr = std::unique_ptr<XImage, XImageDeleter>;

// An image header over memory it does not own (a shared-memory segment's): the memory is let go
// before XDestroyImage, which would free it.
struct XImageHeaderDeleter {
  void operator()(XImage *image) const {
    if (image == nullptr) return;
    image->data = nullptr;
    XDestroyImage(image);
  }
};
using XImageHeaderPtr = std::unique_ptr<XImage, XImageHeaderDeleter>;

}  // namespace vesk
