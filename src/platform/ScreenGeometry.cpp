/*
 * Converts points and rectangles between y-up global coordinates, Qt logical pixels and X11 device
 * pixels. Every y-up/Qt pair reduces to one overload that takes the primary screen's Qt geometry.
 * The height-only overloads build a geometry at the origin, and the overloads without one read the
 * current primary screen. flippedY is its own inverse, so the two directions differ only in adding
 * or subtracting the screen's left edge. The X11 pair scales about a screen's top-left corner and
 * rounds only on the way into device pixels.
 */
#include "platform/ScreenGeometry.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace vesk::ScreenGeometry {

namespace {

QRectF primaryAtOrigin(double primaryHeight) {
  // Only top, left and height matter to the conversions, so width stays 0.
  return QRectF(0, 0, 0, primaryHeight);
}

// Flips y about the line halfway down the primary screen; x only moves with the screen's left edge.
double flippedY(double y, const QRectF &primaryGeometry) {
  // With top 0 and height 1080, y 100 becomes 980 and 980 becomes 100 again.
  return primaryGeometry.top() + primaryGeometry.height() - y;
}

int roundEdge(double value) {
  return static_cast<int>(std::lround(value));
}

}  // namespace

double primaryScreenHeight() {
  return primaryScreenGeometry().height();
}

QRectF primaryScreenGeometry() {
  const QScreen *screen = QGuiApplication::primaryScreen();
  // Without a screen the geometry is empty, so the conversions only negate y and leave x as it is.
  return screen != nullptr ? QRectF(screen->geometry()) : QRectF();
}

QPointF yUpToQt(QPointF p, const QRectF &primaryGeometry) {
  return QPointF(primaryGeometry.left() + p.x(), flippedY(p.y(), primaryGeometry));
}

QPointF qtToYUp(QPointF p, const QRectF &primaryGeometry) {
  return QPointF(p.x() - primaryGeometry.left(), flippedY(p.y(), primaryGeometry));
}

QRectF yUpToQt(const QRectF &r, const QRectF &primaryGeometry) {
  // The y-up bottom edge (y) becomes Qt's bottom edge, so Qt's top is the flipped top (y + h).
  return QRectF(primaryGeometry.left() + r.x(), flippedY(r.y() + r.height(), primaryGeometry),
                r.width(), r.height());
}

QRectF qtToYUp(const QRectF &r, const QRectF &primaryGeometry) {
  // Qt's bottom edge (y + h), flipped, is the y-up bottom: a Qt rect at y 930 with height 50 on a
  // 1080-high primary at 0 gives y-up y 100.
  return QRectF(r.x() - primaryGeometry.left(), flippedY(r.y() + r.height(), primaryGeometry),
                r.width(), r.height());
}

QPointF yUpToQt(QPointF p, double primaryHeight) {
  return yUpToQt(p, primaryAtOrigin(primaryHeight));
}

QPointF qtToYUp(QPointF p, double primaryHeight) {
  return qtToYUp(p, primaryAtOrigin(primaryHeight));
}

QRectF yUpToQt(const QRectF &r, double primaryHeight) {
  return yUpToQt(r, primaryAtOrigin(primaryHeight));
}

QRectF qtToYUp(const QRectF &r, double primaryHeight) {
  return qtToYUp(r, primaryAtOrigin(primaryHeight));
}

QPointF yUpToQt(QPointF p) {
  return yUpToQt(p, primaryScreenGeometry());
}

QPointF qtToYUp(QPointF p) {
  return qtToYUp(p, primaryScreenGeometry());
}

QRectF yUpToQt(const QRectF &r) {
  return yUpToQt(r, primaryScreenGeometry());
}

QRectF qtToYUp(const QRectF &r) {
  return qtToYUp(r, primaryScreenGeometry());
}

QRectF frameOfScreen(const QScreen *screen) {
  // The frame is measured against the current primary screen, not against `screen` itself.
  return screen != nullptr ? qtToYUp(QRectF(screen->geometry())) : QRectF();
}

QRectF visibleFrameOfScreen(const QScreen *screen) {
  return screen != nullptr ? qtToYUp(QRectF(screen->availableGeometry())) : QRectF();
}

QRect qtToX11(const QRectF &r, double devicePixelRatio) {
  return qtToX11(r, devicePixelRatio, QPointF());
}

QRectF x11ToQt(const QRect &r, double devicePixelRatio) {
  return x11ToQt(r, devicePixelRatio, QPointF());
}

QRect qtToX11(const QRectF &r, double devicePixelRatio, QPointF screenOrigin) {
  const auto toDevice = [&](double value, double origin) {
    // Scaling about the screen's origin keeps its corner fixed: with origin x 1920 and ratio 2,
    // logical x 2020 gives device x 2120.
    return roundEdge(origin + (value - origin) * devicePixelRatio);
  };
  const int left = toDevice(r.left(), screenOrigin.x());
  const int top = toDevice(r.top(), screenOrigin.y());
  // Each edge is rounded on its own and the size is their difference, so neighbouring rects share
  // device edges: left 10.3 and width 10.3 at ratio 1 give left 10, right 21, width 11.
  const int right = toDevice(r.left() + r.width(), screenOrigin.x());
  const int bottom = toDevice(r.top() + r.height(), screenOrigin.y());
  return QRect(left, top, right - left, bottom - top);
}

QRectF x11ToQt(const QRect &r, double devicePixelRatio, QPointF screenOrigin) {
  const auto toLogical = [&](double value, double origin) {
    return origin + (value - origin) / devicePixelRatio;
  };
  const double left = toLogical(r.x(), screenOrigin.x());
  const double top = toLogical(r.y(), screenOrigin.y());
  // Nothing is rounded this way: sizes simply divide, so at ratio 2 a 101-pixel width becomes
  // 50.5.
  return QRectF(left, top, r.width() / devicePixelRatio, r.height() / devicePixelRatio);
}

QRect qtToX11(const QRectF &r, const QScreen *screen) {
  if (screen == nullptr) {
    // Without a screen the ratio is 1 and the origin 0, so edges are only rounded.
    return qtToX11(r);
  }
  return qtToX11(r, screen->devicePixelRatio(), QPointF(screen->geometry().topLeft()));
}

QRectF x11ToQt(const QRect &r, const QScreen *screen) {
  if (screen == nullptr) {
    return x11ToQt(r);
  }
  return x11ToQt(r, screen->devicePixelRatio(), QPointF(screen->geometry().topLeft()));
}

QRectF flipInView(const QRectF &r, double viewHeight) {
  // Mirrors within the view: with height 100, a rect at y 10 with height 20 lands at y 70, and
  // flipping twice gives the rect back.
  return QRectF(r.x(), viewHeight - r.y() - r.height(), r.width(), r.height());
}

QPointF flipInView(QPointF p, double viewHeight) {
  return QPointF(p.x(), viewHeight - p.y());
}

// Maps (x, y) to (x, viewHeight - y), the same reflection flipInView applies to points.
QTransform yUpViewTransform(double viewHeight) { return QTransform(1, 0, 0, -1, 0, viewHeight); }

}  // namespace vesk::ScreenGeometry
