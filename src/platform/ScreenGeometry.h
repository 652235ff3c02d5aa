#pragma once

#include <QPointF>
#include <QRectF>
#include <QRect>
#include <QTransform>

class QScreen;

namespace vesk {

// The one place that converts between y-up global coordinates (points, origin at the
// bottom-left corner of the primary screen, y up) and Qt's (logical pixels, origin at the top-left
// corner of the primary screen, y down) or X11's (device pixels, y down). Every other file works in
// one system and calls these to cross.
namespace ScreenGeometry {

// Height of the primary screen in Qt logical pixels (0 without a screen).
double primaryScreenHeight();
// Geometry of the primary screen in Qt logical pixels (empty without a screen).
QRectF primaryScreenGeometry();

// With a primary screen at `primaryGeometry` in Qt's coordinates: the y-up origin is its
// bottom-left corner, wherever the screen sits in the virtual desktop.
QPointF yUpToQt(QPointF p, const QRectF &primaryGeometry);
QPointF qtToYUp(QPointF p, const QRectF &primaryGeometry);
QRectF yUpToQt(const QRectF &r, const QRectF &primaryGeometry);
QRectF qtToYUp(const QRectF &r, const QRectF &primaryGeometry);

// The same for a primary screen whose top-left corner is Qt's origin.
QPointF yUpToQt(QPointF p, double primaryHeight);
QPointF qtToYUp(QPointF p, double primaryHeight);
QRectF yUpToQt(const QRectF &r, double primaryHeight);
QRectF qtToYUp(const QRectF &r, double primaryHeight);

// The same with the current primary screen.
QPointF yUpToQt(QPointF p);
QPointF qtToYUp(QPointF p);
QRectF yUpToQt(const QRectF &r);
QRectF qtToYUp(const QRectF &r);

// A screen's frame in y-up global coordinates (its whole area, and the part not taken by panels).
QRectF frameOfScreen(const QScreen *screen);
QRectF visibleFrameOfScreen(const QScreen *screen);

// Qt logical pixels <-> X11 device pixels for a device-pixel ratio (1 unless Qt scales), for a
// screen whose top-left corner is the origin. Edges are rounded to the nearest pixel.
QRect qtToX11(const QRectF &r, double devicePixelRatio = 1.0);
QRectF x11ToQt(const QRect &r, double devicePixelRatio = 1.0);

// The same on a screen whose top-left corner is `screenOrigin`: Qt scales each screen about its
// own top-left corner, which keeps its position in both systems.
QRect qtToX11(const QRectF &r, double devicePixelRatio, QPointF screenOrigin);
QRectF x11ToQt(const QRect &r, double devicePixelRatio, QPointF screenOrigin);

// The same with the ratio and origin of `screen`.
QRect qtToX11(const QRectF &r, const QScreen *screen);
QRectF x11ToQt(const QRect &r, const QScreen *screen);

// A y-up view's rectangle (origin bottom-left of a view of `viewHeight`) <-> Qt widget coordinates.
QRectF flipInView(const QRectF &r, double viewHeight);
QPointF flipInView(QPointF p, double viewHeight);
// The painter transform that draws a y-up view's coordinates into Qt widget coordinates.
QTransform yUpViewTransform(double viewHeight);

}  // namespace ScreenGeometry
}  // namespace vesk
