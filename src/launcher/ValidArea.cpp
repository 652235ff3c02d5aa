/*
 * Builds the places where the sun may dock: a corner point or a stretch of a screen edge, each
 * with a bevelled polygon that catches the pointer. placeFor answers where the sun window goes for
 * a pointer and how well the pointer fits. ValidAreas keeps these in list order, so the first
 * containing area wins. It can also trim edges that face each other on one line, so that a
 * boundary between two screens offers no dock, and drop every area lying on a given edge. Any
 * change to an area's ends rebuilds its polygon.
 */
#include "launcher/ValidArea.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {
constexpr double kHotDepth = 150;      // how far into the screen an area catches the pointer
constexpr double kHotBevel = 112.5;    // where the cut corners of the polygon begin
constexpr double kEdgeInset = 75;      // how far the corners' polygons reach along an edge
// kHotDepth times sqrt(2), the distance at which a corner's weight reaches 0.
constexpr double kCornerDiagonal = 212.132034;   // kHotDepth * sqrt(2)

// Distance with each coordinate difference truncated to whole points first.
double truncatedDistance(QPointF a, QPointF b) {
  const double dx = std::trunc(a.x() - b.x());
  const double dy = std::trunc(a.y() - b.y());
  return std::sqrt(dx * dx + dy * dy);
}
}  // namespace

ValidArea::ValidArea(QPointF from, QPointF to, int xDir, int yDir, bool isMain)
    : mFrom(from), mTo(to), mXDir(xDir), mYDir(yDir), mIsMain(isMain) {
  // A corner also has equal y ends, so every later test checks mIsCorner before mIsHorz.
  mIsCorner = from == to;
  mIsHorz = from.y() == to.y();
  createHotArea();
}

void ValidArea::createHotArea() {
  const QPointF f = mFrom;
  const QPointF t = mTo;
  const double dx = mXDir;
  const double dy = mYDir;
  if (mIsCorner) {
    // Example: a corner at (0,0) pointing (1,1) gives (0,0), (0,75), (112.5,150), (150,150),
    // (150,112.5), (75,0).
    mHotArea = QPolygonF({f, {f.x(), f.y() + kEdgeInset * dy}, {f.x() + kHotBevel * dx, f.y() + kHotDepth * dy},
                          {f.x() + kHotDepth * dx, f.y() + kHotDepth * dy},
                          {f.x() + kHotDepth * dx, f.y() + kHotBevel * dy}, {f.x() + kEdgeInset * dx, f.y()}, f});
  } else if (mIsHorz) {
    const double s = t.x() > f.x() ? 1 : -1;
    const QPointF start(f.x() + kEdgeInset * s, f.y());
    // Example: an edge from (0,0) to (1000,0) with dy 1 gives (75,0), (925,0), (850,112.5),
    // (850,150), (150,150), (150,112.5). The 75-point ends are left for the corners' polygons.
    mHotArea = QPolygonF({start, {t.x() - kEdgeInset * s, t.y()}, {t.x() - kHotDepth * s, t.y() + kHotBevel * dy},
                          {t.x() - kHotDepth * s, t.y() + kHotDepth * dy},
                          {f.x() + kHotDepth * s, f.y() + kHotDepth * dy},
                          {f.x() + kHotDepth * s, f.y() + kHotBevel * dy}, start});
  } else {
    const double s = t.y() > f.y() ? 1 : -1;
    const QPointF start(f.x(), f.y() + kEdgeInset * s);
    mHotArea = QPolygonF({start, {t.x(), t.y() - kEdgeInset * s}, {t.x() + kHotBevel * dx, t.y() - kHotDepth * s},
                          {t.x() + kHotDepth * dx, t.y() - kHotDepth * s},
                          {f.x() + kHotDepth * dx, f.y() + kHotDepth * s},
                          {f.x() + kHotBevel * dx, f.y() + kHotDepth * s}, start});
  }
}

bool ValidArea::contains(QPointF point) const { return mHotArea.containsPoint(point, Qt::WindingFill); }

ValidArea::Placement ValidArea::placeFor(QPointF point) const {
  Placement p;
  // The y direction is flipped for the launcher. Example: directions (1,1) give origin (200,200)
  // and directions (-1,-1) give (0,0); destSpot is from minus (200 minus origin).
  p.newXDir = mXDir;
  p.newYDir = -mYDir;
  p.newOrigin = QPointF(100 + 100 * mXDir, 100 + 100 * mYDir);
  p.destSpot = QPointF(mFrom.x() - (kSunWindowSize - p.newOrigin.x()), mFrom.y() - (kSunWindowSize - p.newOrigin.y()));
  if (mIsCorner) {
    // Example: a pointer on the corner weighs 150, and one at 212.13 points away weighs 0.
    p.weight = (kCornerDiagonal - truncatedDistance(point, mFrom)) / kCornerDiagonal * kHotDepth;
  } else if (mIsHorz) {
    // An edge centres the 200-point window on the pointer along the edge. Example: a pointer 40
    // points in from the line weighs 110.
    p.destSpot.setX(point.x() - 100);
    p.weight = kHotDepth - std::abs(std::trunc(point.y() - mFrom.y()));
  } else {
    p.destSpot.setY(point.y() - 100);
    p.weight = kHotDepth - std::abs(std::trunc(point.x() - mFrom.x()));
  }
  return p;
}

void ValidArea::setEnds(double lower, double upper) {
  if (mIsHorz) {
    mFrom.setX(lower);
    mTo.setX(upper);
  } else {
    mFrom.setY(lower);
    mTo.setY(upper);
  }
  createHotArea();
}

// Example: an edge from 0 to 1000 with seam [400, 600] keeps [0, 400] and answers [600, 1000] in
// split.
bool ValidArea::removeSeam(double u, double v, std::optional<ValidArea> &split) {
  split.reset();
  const double lower = lowerEnd();
  const double upper = upperEnd();
  // The seam covers the lower end: only the part above v can remain.
  if (lower >= u) {
    if (v >= upper) {
      return true;   // the whole area lies on the seam
    }
    setEnds(v, upper);
    return false;
  }
  if (v < upper) {
    ValidArea piece = *this;
    piece.setEnds(v, upper);
    split = piece;
  }
  setEnds(lower, u);
  return false;
}

ValidArea ValidAreas::areaFrom(QPointF from, QPointF to, int xDir, int yDir, bool isMain) {
  mAreas.emplace_back(from, to, xDir, yDir, isMain);
  return mAreas.back();
}

const ValidArea *ValidAreas::areaForPoint(QPointF point) const {
  for (const ValidArea &area : mAreas) {
    if (area.contains(point)) {
      return &area;
    }
  }
  return nullptr;
}

void ValidAreas::removeSeams() {
  // Each pass trims one facing pair; every trim shortens the edges, so the passes end.
  for (bool changed = true; changed;) {
    changed = false;
    // Each change rescans from the start, because push_back and erase invalidate A, B and the
    // indices.
    for (std::size_t a = 0; a < mAreas.size() && !changed; ++a) {
      for (std::size_t b = 0; b < mAreas.size() && !changed; ++b) {
        const ValidArea &A = mAreas[a];
        const ValidArea &B = mAreas[b];
        if (a == b || A.isCorner() || B.isCorner() || A.isHorz() != B.isHorz() || A.line() != B.line()) {
          continue;
        }
        // Only edges that face each other form a seam; pieces of one edge never do.
        if (A.xDir() != -B.xDir() || A.yDir() != -B.yDir()) {
          continue;
        }
        // Example: facing edges over [0, 1000] and [600, 1400] share [600, 1000]; ranges that only
        // touch are skipped.
        const double start = std::max(A.lowerEnd(), B.lowerEnd());
        const double end = std::min(A.upperEnd(), B.upperEnd());
        if (end <= start) {
          continue;
        }
        std::optional<ValidArea> splitA, splitB;
        const bool goneA = mAreas[a].removeSeam(start, end, splitA);
        const bool goneB = mAreas[b].removeSeam(start, end, splitB);
        if (splitA) mAreas.push_back(*splitA);
        if (splitB) mAreas.push_back(*splitB);
        // Erase the higher index first so the lower one still names its area.
        for (std::size_t index : {std::max(a, b), std::min(a, b)}) {
          if ((index == a && goneA) || (index == b && goneB)) {
            mAreas.erase(mAreas.begin() + std::ptrdiff_t(index));
          }
        }
        changed = true;
      }
    }
  }
}

void ValidAreas::removeAreasOn(const ValidArea &edge) {
  // Corners are never removed, and edges must match both directions and lie wholly inside the
  // stretch of `edge`.
  std::erase_if(mAreas, [&](const ValidArea &area) {
    return !area.isCorner() && !edge.isCorner() && area.isHorz() == edge.isHorz() && area.line() == edge.line() &&
           area.xDir() == edge.xDir() && area.yDir() == edge.yDir() && area.lowerEnd() >= edge.lowerEnd() &&
           area.upperEnd() <= edge.upperEnd();
  });
}

}  // namespace vesk
