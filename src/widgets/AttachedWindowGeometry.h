#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace vesk {

// Where an attached window's panel lies relative to the point its arrow touches.
enum class AttachedSide : int {
  Left = 0,             // arrow on the right edge, middle
  Below = 1,            // arrow on the top edge, middle
  Right = 2,            // arrow on the left edge, middle
  Above = 3,            // arrow on the bottom edge, middle
  LeftUpward = 4,       // arrow on the right edge, near the bottom
  LeftDownward = 5,     // arrow on the right edge, near the top
  RightUpward = 6,      // arrow on the left edge, near the bottom
  RightDownward = 7,    // arrow on the left edge, near the top
  AboveLeftward = 8,    // arrow on the bottom edge, near the right
  AboveRightward = 9,   // arrow on the bottom edge, near the left
  BelowLeftward = 10,   // arrow on the top edge, near the right
  BelowRightward = 11,  // arrow on the top edge, near the left
  Automatic = 12,       // chosen once, when the window is made
};

// The look that decides an attached window's geometry. Lengths in points (a point is one logical
// pixel, so there is no further user-space scale factor).
struct AttachedWindowMetrics {
  double borderWidth = 2.0;
  double viewMargin = 2.0;
  double arrowBaseWidth = 20.0;
  double arrowHeight = 16.0;
  bool hasArrow = true;
  double cornerRadius = 8.0;
  bool drawsRoundCornerBesideArrow = true;
};

// Placement and outline of an attached window, free of widgets. All rectangles and points are y up:
// screen rectangles in y-up global coordinates, window-relative ones with the origin at the
// window's bottom-left corner.
namespace AttachedWindowGeometry {

enum class Family { Left, Below, Right, Above };
Family family(AttachedSide side);

// How far from the panel's corner a corner-placed arrow's tip sits.
double arrowInset(const AttachedWindowMetrics &metrics);

// The side chosen for AttachedSide::Automatic. `visibleFrame`: the work area of the parent window's
// screen; `parentFrame`: the parent window's frame (the work area without a parent).
AttachedSide automaticSide(QSizeF viewSize, QPointF screenPoint, double distance,
                           const QRectF &visibleFrame, const QRectF &parentFrame,
                           const AttachedWindowMetrics &metrics);

struct Layout {
  QRectF viewFrame;  // the wrapped view inside the window
  QRectF frame;      // the window, in screen coordinates
};
// `side` must not be Automatic. Room for the arrow is kept whether or not it is drawn.
Layout layout(QSizeF viewSize, QPointF screenPoint, AttachedSide side, double distance,
              const AttachedWindowMetrics &metrics);

// The panel's outline with its arrow, clockwise from the top-left, in window coordinates.
QPainterPath backgroundPath(const QRectF &viewFrame, AttachedSide side,
                            const AttachedWindowMetrics &metrics);

// Setter limits. Each result is finite and never negative, whatever the view size: a tiny view with
// a wide arrow gets square corners and no arrow base rather than negative or NaN lengths. A NaN or
// infinite value counts as 0; no length exceeds SaneGeometry::kMaxLength.
double limitBorderWidth(double value, double viewMargin);
double limitViewMargin(double value);
double limitArrowHeight(double value);
// The gap between the arrow's tip and the point: never negative (the panel would cover the point).
double limitDistance(double value);
double limitCornerRadius(double value, QSizeF viewSize, double viewMargin, double arrowBaseWidth);
double limitArrowBaseWidth(double value, QSizeF viewSize, double viewMargin, double cornerRadius,
                           bool drawsRoundCornerBesideArrow);

}  // namespace AttachedWindowGeometry
}  // namespace vesk
