#pragma once

#include <QPointF>

namespace vesk {

// One press of the left button on the canvas, from the press to the release: creating a graphic,
// moving one, dragging a handle or hand-scrolling. Points are canvas coordinates.
class CanvasMouseTracking {
 public:
  virtual ~CanvasMouseTracking() = default;
  virtual void mouseDragged(QPointF point) = 0;
  virtual void mouseUp(QPointF point) = 0;
};

// Lets a drag step through only when it moved more than about 0.87 points (squared distance above
// 0.75) from the last step it let through.
class MouseStepFilter {
 public:
  explicit MouseStepFilter(QPointF start) : mLast(start) {}
  bool accept(QPointF point) {
    const QPointF d = point - mLast;
    if (d.x() * d.x() + d.y() * d.y() <= 0.75) {
      return false;
    }
    mLast = point;
    return true;
  }
  QPointF last() const { return mLast; }

 private:
  QPointF mLast;
};

}  // namespace vesk
