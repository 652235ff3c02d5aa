#pragma once

#include <QPointF>
#include <QRectF>
#include <QRect>

namespace vesk {

// The one place that converts between the design's global coordinates (points, origin at the
// bottom-left corner of the primary screen, y up) and Qt's (logical pixels, origin at the top-left
// corner of the primary screen, y down) or X11's (device pixels, y down). Every other file works in
// one system and calls these to cross.
namespace ScreenGeometry {

// Height of the primary screen in Qt logical pixels (0 without a screen).
double primaryScreenHeight();

QPointF designToQt(QPointF p, double primaryHeight);
QPointF qtToDesign(QPointF p, double primaryHeight);
QRectF designToQt(const QRectF &r, double primaryHeight);
QRectF qtToDesign(const QRectF &r, double primaryHeight);

// The same with the current primary screen.
QPointF designToQt(QPointF p);
QPointF qtToDesign(QPointF p);
QRectF designToQt(const QRectF &r);
QRectF qtToDesign(const QRectF &r);

// Qt logical pixels <-> X11 device pixels for a device-pixel ratio (1 unless Qt scales).
QRect qtToX11(const QRectF &r, double devicePixelRatio = 1.0);
QRectF x11ToQt(const QRect &r, double devicePixelRatio = 1.0);

// A y-up view's rectangle (origin bottom-left of a view of `viewHeight`) <-> Qt widget coordinates.
QRectF flipInView(const QRectF &r, double viewHeight);
QPointF flipInView(QPointF p, double viewHeight);

}  // namespace ScreenGeometry
}  // namespace vesk
