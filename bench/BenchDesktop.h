#pragma once

// The desktop the capture benchmark shows on its private X server: one picture, set as the root
// window's background.
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSize>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cmath>

namespace vesk::bench {

// Text, panels, a gradient and a smooth noisy "photo": what screens are made of.
inline QImage desktopPicture(QSize size) {
  QImage picture(size, QImage::Format_RGB32);
  QPainter p(&picture);
  QLinearGradient sky(0, 0, 0, size.height());
  sky.setColorAt(0, QColor(40, 70, 120));
  sky.setColorAt(1, QColor(180, 200, 230));
  p.fillRect(picture.rect(), sky);
  QRandomGenerator random(42);
  // A photograph-like area.
  const QRect photo(size.width() * 6 / 10, size.height() / 10, size.width() * 3 / 10,
                    size.height() * 4 / 10);
  QImage grain(photo.size(), QImage::Format_RGB32);
  for (int y = 0; y < grain.height(); ++y) {
    auto *row = reinterpret_cast<QRgb *>(grain.scanLine(y));
    for (int x = 0; x < grain.width(); ++x) {
      const int base = int(120 + 60 * std::sin(x / 37.0) * std::cos(y / 23.0));
      const int n = int(random.bounded(24));
      row[x] = qRgb(std::clamp(base + n, 0, 255), std::clamp(base / 2 + 60 + n, 0, 255),
                    std::clamp(200 - base / 3 + n, 0, 255));
    }
  }
  p.drawImage(photo.topLeft(), grain);
  // Windows full of text and controls.
  for (int w = 0; w < 3; ++w) {
    const QRect frame(40 + w * size.width() / 5, 60 + w * size.height() / 8, size.width() / 2,
                      size.height() / 2);
    p.fillRect(frame, QColor(250, 250, 250));
    p.fillRect(QRect(frame.topLeft(), QSize(frame.width(), 28)), QColor(225, 225, 230));
    p.setPen(Qt::black);
    QFont font;
    font.setPixelSize(13);
    p.setFont(font);
    for (int line = 0; line * 18 + 50 < frame.height(); ++line) {
      QString text;
      for (int word = 0; word < 14; ++word)
        text += QString(int(3 + random.bounded(7)), QChar('a' + random.bounded(26))) + ' ';
      p.drawText(frame.x() + 12, frame.y() + 50 + line * 18, text);
    }
    for (int b = 0; b < 4; ++b) {
      p.fillRect(QRect(frame.x() + 12 + b * 90, frame.bottom() - 40, 80, 26), QColor(60, 120, 220));
    }
  }
  return picture;
}

// The picture as the root window's background, which the server repaints by itself whenever
// a window over it goes: a bare desktop, so a click on it selects the whole display.
inline bool setRootBackground(Display *display, const QImage &picture) {
  const int screen = DefaultScreen(display);
  if (DefaultDepth(display, screen) != 24) return false;
  const Window root = RootWindow(display, screen);
  const Pixmap pixmap =
      XCreatePixmap(display, root, unsigned(picture.width()), unsigned(picture.height()), 24);
  XImage *image = XCreateImage(
      display, DefaultVisual(display, screen), 24, ZPixmap, 0,
      const_cast<char *>(reinterpret_cast<const char *>(picture.constBits())),
      unsigned(picture.width()), unsigned(picture.height()), 32, int(picture.bytesPerLine()));
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, unsigned(picture.width()),
            unsigned(picture.height()));
  XFreeGC(display, gc);
  image->data = nullptr;  // the picture's own memory
  XDestroyImage(image);
  XSetWindowBackgroundPixmap(display, root, pixmap);
  // Named as the desktop's picture too, which a compositing manager draws (kept while the
  // connection lives).
  const Atom background = XInternAtom(display, "_XROOTPMAP_ID", False);
  XChangeProperty(display, root, background, XA_PIXMAP, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(&pixmap), 1);
  XClearWindow(display, root);
  XSync(display, False);
  return true;
}

}  // namespace vesk::bench
