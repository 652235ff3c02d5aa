#pragma once

#include <QPointF>
#include <QPolygonF>
#include <optional>
#include <vector>

namespace vesk {

// One place where the sun may dock: a corner of a screen or a stretch of one of its edges, with the
// "hot" polygon that catches the pointer around it. Y-up global coordinates (points, y up).
class ValidArea {
 public:
  // Where the sun window goes for a pointer in this area, and how well the pointer fits (the
  // launcher accepts a drag's release above 30 and a saved position above 50).
  struct Placement {
    QPointF destSpot;    // the sun window's frame origin
    int newXDir = 0;     // the launcher's directions (x into the screen, y out of it)
    int newYDir = 0;
    QPointF newOrigin;   // the sun's centre from the sun window's top-right corner
    double weight = 0;
  };

  static constexpr double kSunWindowSize = 200;

  // `from` is the lower end (smaller x or y); equal ends make a corner. Directions point into the
  // screen: x 1 right, -1 left; y 1 up, -1 down.
  ValidArea(QPointF from, QPointF to, int xDir, int yDir, bool isMain);

  Placement placeFor(QPointF point) const;
  bool contains(QPointF point) const;

  QPointF from() const { return mFrom; }
  QPointF to() const { return mTo; }
  int xDir() const { return mXDir; }
  int yDir() const { return mYDir; }
  bool isMain() const { return mIsMain; }
  bool isCorner() const { return mIsCorner; }
  bool isHorz() const { return mIsHorz; }

  // The stretch along the edge: x for a horizontal edge, y for a vertical one.
  double lowerEnd() const { return mIsHorz ? mFrom.x() : mFrom.y(); }
  double upperEnd() const { return mIsHorz ? mTo.x() : mTo.y(); }
  // The coordinate of the edge's line: y for a horizontal edge, x for a vertical one.
  double line() const { return mIsHorz ? mFrom.y() : mFrom.x(); }

  // Takes the stretch [u, v] out of this edge. Answers true when nothing is left; a stretch in
  // the middle leaves the upper piece in `split`.
  bool removeSeam(double u, double v, std::optional<ValidArea> &split);

 private:
  void setEnds(double lower, double upper);
  void createHotArea();

  QPointF mFrom;
  QPointF mTo;
  int mXDir = 0;
  int mYDir = 0;
  bool mIsMain = false;
  bool mIsCorner = false;
  bool mIsHorz = false;
  QPolygonF mHotArea;
};

// The places where the sun may dock, in list order (the first whose hot polygon holds a point
// wins). The launcher rebuilds the list before placing the sun and before every drag. GUI thread.
class ValidAreas {
 public:
  void resetAreas() { mAreas.clear(); }
  // Adds an area at the end of the list and answers a copy of it.
  ValidArea areaFrom(QPointF from, QPointF to, int xDir, int yDir, bool isMain);
  // The first area whose hot polygon contains the point.
  const ValidArea *areaForPoint(QPointF point) const;

  // Takes out every part of an edge that lies on a boundary between two screens: wherever two
  // edges on the same line face each other, their shared stretch goes from both (the rest stays,
  // a middle stretch leaving two pieces).
  void removeSeams();
  // Takes out every edge area that lies on `edge` (same line, same direction, within its
  // stretch), including the pieces a seam split it into.
  void removeAreasOn(const ValidArea &edge);

  const std::vector<ValidArea> &areas() const { return mAreas; }

 private:
  std::vector<ValidArea> mAreas;
};

}  // namespace vesk
