/*
 * Reads the pointer's current image from the X server through XFixes and copies it into a QImage,
 * with its hot spot, root position and serial; a null display, an XFixes older than 2 or an empty
 * image gives an error message.
 */
#include "platform/X11CursorImage.h"

#include "platform/X11Handles.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <memory>

namespace vesk::X11Cursor {

std::expected<X11CursorImage, QString> current(Display *display) {
  if (display == nullptr) return std::unexpected(QStringLiteral("no X display"));
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (!XFixesQueryExtension(display, &eventBase, &errorBase) || !XFixesQueryVersion(display, &major, &minor) ||
      major < 2) {
    return std::unexpected(QStringLiteral("the X server has no XFixes 2 extension"));
  }
  // XFreePtr gives the reply back with XFree on every return below.
  XFreePtr<XFixesCursorImage> cursor(XFixesGetCursorImage(display));
  if (!cursor) return std::unexpected(QStringLiteral("XFixesGetCursorImage failed"));
  if (cursor->width == 0 || cursor->height == 0 || cursor->pixels == nullptr) {
    return std::unexpected(QStringLiteral("the cursor has no image"));
  }
  QImage image(cursor->width, cursor->height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return std::unexpected(QStringLiteral("out of memory for the cursor image"));
  // XFixes hands premultiplied ARGB in `unsigned long`s, which are 64 bits wide on 64-bit systems.
  for (int y = 0; y < cursor->height; ++y) {
    auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
    for (int x = 0; x < cursor->width; ++x) {
      // The row offset is computed in size_t so it cannot overflow int, and the cast keeps the low
      // 32 bits of each pixel, which hold the ARGB value.
      row[x] = static_cast<quint32>(cursor->pixels[std::size_t(y) * cursor->width + x]);
    }
  }
  return X11CursorImage{.image = std::move(image),
                        .hotSpot = QPoint(cursor->xhot, cursor->yhot),
                        .position = QPoint(cursor->x, cursor->y),
                        .serial = cursor->cursor_serial};
}

}  // namespace vesk::X11Cursor
