#pragma once

#include <QImage>
#include <QPoint>
#include <QString>

#include <expected>

typedef struct _XDisplay Display;

namespace vesk {

// The pointer's current image as the X server draws it (XFixes), so a screen grab or a recording
// can paint the pointer that the grab itself never contains.
struct X11CursorImage {
  QImage image;            // Format_ARGB32_Premultiplied, the cursor's own size
  QPoint hotSpot;          // within the image
  QPoint position;         // the hot spot on the root window (device pixels, y down)
  unsigned long serial = 0;   // changes whenever the cursor's image changes

  // Where the image's top-left corner lies on the root window.
  QPoint topLeft() const { return position - hotSpot; }
};

namespace X11Cursor {

// Any thread that owns `display`. An error when the server has no XFixes 2 or no cursor.
std::expected<X11CursorImage, QString> current(Display *display);

}  // namespace X11Cursor
}  // namespace vesk
