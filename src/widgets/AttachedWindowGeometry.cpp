/*
 * Works out an attached panel's screen frame and its arrowed outline, all in y-up coordinates.
 * automaticSide picks a side from the room in the work area and the parent frame. family folds the
 * twelve sides into four, and layout uses that to size the window as view, margins and arrow
 * height. It then places the window so the arrow's tip sits `distance` from the point.
 * backgroundPath draws the outline around viewFrame. The limit functions clamp setter values so
 * these computations get finite, non-negative lengths.
 */
#include "widgets/AttachedWindowGeometry.h"

#include "widgets/SaneGeometry.h"

#include <algorithm>
#include <cmath>

namespace vesk::AttachedWindowGeometry {

namespace {

// y-up helpers: QRectF's top() is the smallest y, which is the bottom edge here.
double minY(const QRectF &r) { return r.y(); }
// In y-up coordinates this is the top edge.
double maxY(const QRectF &r) { return r.y() + r.height(); }
double minX(const QRectF &r) { return r.x(); }
double maxX(const QRectF &r) { return r.x() + r.width(); }

double finiteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

// Circle-arc approximation constant for a quarter circle drawn as one cubic curve.
constexpr double kKappa = 0.5522847498;

// Quarter circle from the current point (r before `corner` along one edge) to `end` (r after it).
void cornerTo(QPainterPath &path, QPointF corner, QPointF end) {
  const QPointF start = path.currentPosition();
  // Each control point lies kKappa of the way from its end point toward the corner. With r = 8,
  // that is about 4.42 toward the corner.
  path.cubicTo(start + (corner - start) * kKappa, end + (corner - end) * kKappa, end);
}

enum class Edge { Top, Right, Bottom, Left };

// Starts at the current point on the edge, goes out to a tip aw/2 along the edge and ah outward,
// then returns to the edge aw along. The direction follows the clockwise walk. On the top edge
// from (10,50) with aw 20 and ah 16, the tip is (20,66) and the arrow ends at (30,50).
void appendArrow(QPainterPath &path, Edge edge, double aw, double ah) {
  const QPointF c = path.currentPosition();
  switch (edge) {
    case Edge::Top:
      path.lineTo(c.x() + aw / 2, c.y() + ah);
      path.lineTo(c.x() + aw, c.y());
      break;
    case Edge::Right:
      path.lineTo(c.x() + ah, c.y() - aw / 2);
      path.lineTo(c.x(), c.y() - aw);
      break;
    case Edge::Bottom:
      path.lineTo(c.x() - aw / 2, c.y() - ah);
      path.lineTo(c.x() - aw, c.y());
      break;
    case Edge::Left:
      path.lineTo(c.x() - ah, c.y() + aw / 2);
      path.lineTo(c.x(), c.y() + aw);
      break;
  }
}

}  // namespace

// The Below cases, Automatic, and any value not listed all fall through to Below.
Family family(AttachedSide side) {
  switch (side) {
    case AttachedSide::Left:
    case AttachedSide::LeftUpward:
    case AttachedSide::LeftDownward:
      return Family::Left;
    case AttachedSide::Right:
    case AttachedSide::RightUpward:
    case AttachedSide::RightDownward:
      return Family::Right;
    case AttachedSide::Above:
    case AttachedSide::AboveLeftward:
    case AttachedSide::AboveRightward:
      return Family::Above;
    case AttachedSide::Below:
    case AttachedSide::BelowLeftward:
    case AttachedSide::BelowRightward:
    case AttachedSide::Automatic:
      break;
  }
  return Family::Below;
}

double arrowInset(const AttachedWindowMetrics &m) {
  // With the default metrics this is 20/2 + 8 = 18, which is the tip's distance from the panel's
  // corner edge.
  return m.arrowBaseWidth / 2 + (m.drawsRoundCornerBesideArrow ? m.cornerRadius : 0.0);
}

AttachedSide automaticSide(QSizeF viewSize, QPointF p, double distance, const QRectF &s,
                           const QRectF &f, const AttachedWindowMetrics &m) {
  // w and h are the panel size without the arrow. a is the extra reach of arrow plus gap.
  const double w = viewSize.width() + 2 * m.viewMargin;
  const double h = viewSize.height() + 2 * m.viewMargin;
  const double a = m.arrowHeight + distance;
  const double i = arrowInset(m);

  AttachedSide side = AttachedSide::Below;
  // The sides are tried in order Below, Right, Left, Above. Each test asks whether panel and arrow
  // fit in the work area beyond the point. If none fits, the side stays Below.
  if (minY(s) <= p.y() - h - a) side = AttachedSide::Below;
  else if (p.x() + w + a < maxX(s)) side = AttachedSide::Right;
  else if (minX(s) <= p.x() - w - a) side = AttachedSide::Left;
  else if (maxY(s) > p.y() + h + a) side = AttachedSide::Above;

  const bool below = side == AttachedSide::Below;
  const bool above = side == AttachedSide::Above;
  if (below || above) {
    // The arrow moves to a corner when the centred panel would cross the parent frame's left edge
    // and the work area has room for the panel to extend right. For example, with p.x 100, w 200
    // and parent left 150, the panel goes Rightward if the work area reaches past 282.
    if (minX(f) > p.x() - w / 2 && maxX(s) > p.x() + w - i)
      return below ? AttachedSide::BelowRightward : AttachedSide::AboveRightward;
    // This is the mirror case for the parent's right edge, with the panel extending left.
    if (p.x() + w / 2 >= maxX(f) && p.x() - w + i >= minX(s))
      return below ? AttachedSide::BelowLeftward : AttachedSide::AboveLeftward;
    return side;
  }
  const bool right = side == AttachedSide::Right;
  // In y-up coordinates, a centred panel whose bottom would fall below the parent's bottom extends
  // upward from the point, with the arrow near its bottom.
  if (minY(f) > p.y() - h / 2 && maxY(s) > p.y() + h - i)
    return right ? AttachedSide::RightUpward : AttachedSide::LeftUpward;
  if (p.y() + h / 2 >= maxY(f) && p.y() - h + i >= minY(s))
    return right ? AttachedSide::RightDownward : AttachedSide::LeftDownward;
  return side;
}

Layout layout(QSizeF viewSize, QPointF point, AttachedSide side, double distance,
              const AttachedWindowMetrics &m) {
  const double margin = m.viewMargin;
  // The view sits inside the margin. It is shifted by the arrow height only for the Right and
  // Above families, whose arrow lies on the origin side, the left or bottom edge.
  QRectF viewFrame(margin, margin, viewSize.width(), viewSize.height());
  QSizeF size(viewSize.width() + 2 * margin, viewSize.height() + 2 * margin);

  const double h = m.arrowHeight;
  const Family fam = family(side);
  switch (fam) {
    case Family::Left:
      size.rwidth() += h;
      break;
    case Family::Right:
      viewFrame.translate(h, 0);
      size.rwidth() += h;
      break;
    case Family::Above:
      viewFrame.translate(0, h);
      size.rheight() += h;
      break;
    case Family::Below:
      size.rheight() += h;
      break;
  }

  // Both dimensions already include the arrow room.
  const double w = size.width();
  const double ht = size.height();
  const double i = arrowInset(m);
  double x = point.x();
  double y = point.y();
  // The origin is placed so the arrow tip lands on the point. For Below with size 200x136 at
  // (500,400), x = 400 and y = 264, so the top edge is at 400 with the tip in its middle.
  switch (side) {
    case AttachedSide::Left: x -= w; y -= ht / 2; break;
    case AttachedSide::Below: x -= w / 2; y -= ht; break;
    case AttachedSide::Right: y -= ht / 2; break;
    case AttachedSide::Above: x -= w / 2; break;
    case AttachedSide::LeftUpward: x -= w; y -= i; break;
    case AttachedSide::LeftDownward: x -= w; y -= ht - i; break;
    case AttachedSide::RightUpward: y -= i; break;
    case AttachedSide::RightDownward: y -= ht - i; break;
    case AttachedSide::AboveLeftward: x -= w - i; break;
    case AttachedSide::AboveRightward: x -= i; break;
    case AttachedSide::BelowLeftward: x -= w - i; y -= ht; break;
    case AttachedSide::BelowRightward: x -= i; y -= ht; break;
    // With Automatic the origin stays at the point, which is why callers must resolve it first.
    case AttachedSide::Automatic: break;
  }
  // `distance` pushes the window away from the point along the arrow's axis.
  switch (fam) {
    case Family::Left: x -= distance; break;
    case Family::Right: x += distance; break;
    case Family::Above: y += distance; break;
    case Family::Below: y -= distance; break;
  }
  return Layout{viewFrame, QRectF(QPointF(x, y), size)};
}

QPainterPath backgroundPath(const QRectF &viewFrame, AttachedSide side,
                            const AttachedWindowMetrics &m) {
  // k is the panel without its arrow room.
  const QRectF k = viewFrame.adjusted(-m.viewMargin, -m.viewMargin, m.viewMargin, m.viewMargin);
  // These calls move each edge inward by at least half a point onto a whole coordinate. For
  // example, a left edge at 16 becomes 17, and a right edge at 220 becomes 219.
  const double x0 = std::ceil(minX(k) + 0.5);
  const double x1 = std::floor(maxX(k) - 0.5);
  const double y0 = std::ceil(minY(k) + 0.5);
  const double y1 = std::floor(maxY(k) - 0.5);
  const double midX = k.center().x();
  const double midY = k.center().y();
  const double r = m.cornerRadius;
  const double aw = m.arrowBaseWidth;
  const double ah = m.arrowHeight;
  const bool arrow = m.hasArrow;

  // A corner beside a corner-placed arrow is square unless drawsRoundCornerBesideArrow is set. A
  // radius of 0 or less makes every corner square.
  auto rounded = [&](std::initializer_list<AttachedSide> squareSides) {
    if (r <= 0) return false;
    if (m.drawsRoundCornerBesideArrow) return true;
    return std::find(squareSides.begin(), squareSides.end(), side) == squareSides.end();
  };
  // The top-left corner is the one beside the arrow for RightDownward (left edge, near the top)
  // and BelowRightward (top edge, near the left).
  const double rTL = rounded({AttachedSide::RightDownward, AttachedSide::BelowRightward}) ? r : 0;
  const double rTR = rounded({AttachedSide::LeftDownward, AttachedSide::BelowLeftward}) ? r : 0;
  const double rBR = rounded({AttachedSide::LeftUpward, AttachedSide::AboveLeftward}) ? r : 0;
  const double rBL = rounded({AttachedSide::RightUpward, AttachedSide::AboveRightward}) ? r : 0;

  auto arrowAt = [&](QPainterPath &path, Edge edge) {
    // Without hasArrow the edge runs straight through the arrow's place, but the room for the
    // arrow is still kept.
    if (arrow) appendArrow(path, edge, aw, ah);
  };

  QPainterPath path;
  // The walk starts just past the top-left corner's curve, on the top edge.
  path.moveTo(x0 + rTL, y1);

  // Top edge, left to right.
  const double topEnd = x1 - rTR;
  // For Below, the arrow starts aw/2 before midX so its tip lands on midX. For BelowLeftward, it
  // ends where the top-right corner begins. For BelowRightward, it starts at the top-left corner's
  // end. With the default metrics, that puts the tip at x0 + 8 + 10, the arrow inset.
  if (side == AttachedSide::Below) {
    path.lineTo(midX - aw / 2, y1);
    arrowAt(path, Edge::Top);
  } else if (side == AttachedSide::BelowLeftward) {
    path.lineTo(topEnd - aw, y1);
    arrowAt(path, Edge::Top);
  } else if (side == AttachedSide::BelowRightward) {
    arrowAt(path, Edge::Top);
  }
  path.lineTo(topEnd, y1);
  if (rTR > 0) cornerTo(path, QPointF(x1, y1), QPointF(x1, y1 - rTR));

  // Right edge, top to bottom.
  const double rightEnd = y0 + rBR;
  // The right edge runs downward, toward smaller y. For Left, the arrow starts at midY + aw/2 and
  // its tip sits at midY.
  if (side == AttachedSide::Left) {
    path.lineTo(x1, midY + aw / 2);
    arrowAt(path, Edge::Right);
  } else if (side == AttachedSide::LeftUpward) {
    path.lineTo(x1, rightEnd + aw);
    arrowAt(path, Edge::Right);
  } else if (side == AttachedSide::LeftDownward) {
    arrowAt(path, Edge::Right);
  }
  // When the arrow already ended here, this line has zero length.
  path.lineTo(x1, rightEnd);
  if (rBR > 0) cornerTo(path, QPointF(x1, y0), QPointF(x1 - rBR, y0));

  // Bottom edge, right to left.
  const double bottomEnd = x0 + rBL;
  if (side == AttachedSide::Above) {
    path.lineTo(midX + aw / 2, y0);
    arrowAt(path, Edge::Bottom);
  } else if (side == AttachedSide::AboveRightward) {
    path.lineTo(bottomEnd + aw, y0);
    arrowAt(path, Edge::Bottom);
  } else if (side == AttachedSide::AboveLeftward) {
    arrowAt(path, Edge::Bottom);
  }
  path.lineTo(bottomEnd, y0);
  if (rBL > 0) cornerTo(path, QPointF(x0, y0), QPointF(x0, y0 + rBL));

  // Left edge, bottom to top.
  const double leftEnd = y1 - rTL;
  if (side == AttachedSide::Right) {
    path.lineTo(x0, midY - aw / 2);
    arrowAt(path, Edge::Left);
  } else if (side == AttachedSide::RightDownward) {
    path.lineTo(x0, leftEnd - aw);
    arrowAt(path, Edge::Left);
  } else if (side == AttachedSide::RightUpward) {
    arrowAt(path, Edge::Left);
  }
  path.lineTo(x0, leftEnd);
  if (rTL > 0) cornerTo(path, QPointF(x0, y1), QPointF(x0 + rTL, y1));
  // Closing the subpath joins the end of the left-edge corner back to the starting point.
  path.closeSubpath();
  return path;
}

// The border never exceeds the view margin. A negative margin caps the border at 0.
double limitBorderWidth(double value, double viewMargin) {
  return std::clamp(finiteOrZero(value), 0.0, std::max(viewMargin, 0.0));
}

double limitViewMargin(double value) { return SaneGeometry::length(value); }

double limitArrowHeight(double value) { return SaneGeometry::length(value); }

double limitDistance(double value) { return SaneGeometry::length(value); }

// Two radii plus the arrow base must fit along the short side. For a 100x40 view with margin 2 and
// base 20, the upper limit is (40 + 4 - 20) / 2 = 12. A view too small for the base gives 0.
double limitCornerRadius(double value, QSizeF viewSize, double viewMargin, double arrowBaseWidth) {
  const double shortSide = std::min(viewSize.width(), viewSize.height());
  const double upper = std::max(0.0, finiteOrZero((shortSide + 2 * viewMargin - arrowBaseWidth) / 2));
  return std::clamp(finiteOrZero(value), 0.0, upper);
}

double limitArrowBaseWidth(double value, QSizeF viewSize, double viewMargin, double cornerRadius,
                           bool drawsRoundCornerBesideArrow) {
  const double shortSide = std::min(viewSize.width(), viewSize.height());
  // One radius is always taken off, and a second one is taken off when corners beside the arrow
  // are rounded. For a 40-high view with margin 2 and radius 8, the limit is 40 + 4 - 8 - 8 = 28.
  double limit = shortSide + 2 * viewMargin - cornerRadius;
  if (drawsRoundCornerBesideArrow) limit -= cornerRadius;
  return std::clamp(finiteOrZero(value), 0.0, std::max(0.0, finiteOrZero(limit)));
}

}  // namespace vesk::AttachedWindowGeometry
