#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

namespace vesk {

// The path shapes every custom widget draws with (buttons, tooltips, attached windows, plates).
// Coordinates are the caller's user space; "top" means larger y, as in a y-up view.
// Every rounded shape clamps its radius to half the shorter side first, so nothing overshoots.
namespace PathShapes {

// Rounded rectangle. An empty rect (w or h <= 0) gives nothing; a radius <= 0 the plain rect.
// The path starts at the middle of the top edge (x + w / 2, y + h).
QPainterPath bezierPathWithRoundedRect(const QRectF &rect, double cornerRadius);
void appendBezierPathWithRoundedRect(QPainterPath &path, const QRectF &rect, double cornerRadius);

// Rounded rectangle with a tab of `toolRect`'s size standing above the top edge (y + h) from the
// left edge; the tool rect's origin is not used. Radius <= 0: the plain rect without the tab.
QPainterPath bezierPathWithRoundedRect(const QRectF &rect, double cornerRadius, const QRectF &toolRect);
void appendBezierPathWithRoundedRect(QPainterPath &path, const QRectF &rect, double cornerRadius,
                                     const QRectF &toolRect);

// Horizontal capsule: half circles of radius h / 2 at both ends. Nothing when h <= 0.
QPainterPath bezierPathWithPlateInRect(const QRectF &rect);
void appendBezierPathWithPlateInRect(QPainterPath &path, const QRectF &rect);

// Triangle by apex side: 0 top (y + h), 1 bottom, 2 left, any other value right.
QPainterPath bezierPathWithTriangleInRect(const QRectF &rect, int orientation);
void appendBezierPathWithTriangleInRect(QPainterPath &path, const QRectF &rect, int orientation);

// Rounded rectangle with separate top and bottom radii (each clamped to half the shorter side).
QPainterPath CDbezierPathWithRoundedRect(const QRectF &rect, double topRadius, double bottomRadius);
QPainterPath CDbezierPathWithRoundedRect(const QRectF &rect, double cornerRadius);

// Line from the path's current point towards `corner`, then a circular corner of `radius` tangent
// to both edges, ending on the edge towards `next`. Radius 0: a sharp corner.
void appendArcThroughCorner(QPainterPath &path, QPointF corner, QPointF next, double radius);

// The radius a rounded rect of `rect` really gets: min(r, min(w, h) / 2), never negative.
double clampedCornerRadius(const QRectF &rect, double cornerRadius);

}  // namespace PathShapes
}  // namespace vesk
