#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

namespace vesk {

// One hot area of a TooltipManager: a rectangle or a circle in y-up global coordinates
// (y up), its text, and where the tooltip goes from it (direction and extra distance).
class Tooltip {
 public:
  // A rectangular hot area. The delay is decided by the manager; the argument is not used.
  static Tooltip tooltip(const QString &text, const QRectF &rect, float delay = 0);
  // A circular hot area around the point.
  static Tooltip tooltip(const QString &text, int centerX, int centerY, int hotRadius);

  // Rectangle: hot point at its centre, hot radius half its width (truncated). A rectangle or a
  // centre that is not finite makes a tooltip without a hot area; a negative size or radius an
  // empty one.
  Tooltip(const QRectF &frame, const QString &title);
  Tooltip(QPointF point, const QString &title, int hotRadius);

  QString tooltipText() const { return mTooltipText; }
  void setTooltipText(const QString &text) { mTooltipText = text; }
  QRectF bounds() const { return mBounds; }
  QPointF circleHotPoint() const { return mHotPoint; }
  int circleHotRadius() const { return mHotRadius; }
  int xDir() const { return mXDir; }
  int yDir() const { return mYDir; }
  // Each of -1, 0, 1 (x: left, centred, right; y: below, centred, above).
  void setXDir(int xDir, int yDir);
  int tooltipDisplacement() const { return mTooltipDisplacement; }
  void setTooltipDisplacement(int displacement);

  // The tooltip window's anchor: the hot point moved by hot radius + displacement in the
  // direction; on the diagonal of a circle the offsets shrink by 1/sqrt(2).
  QPointF tooltipPoint() const;
  // Circle: strictly within the radius (offsets truncated to whole points). Rectangle: within
  // its bounds, half-open.
  static bool checkPoint(QPointF point, const Tooltip &tooltip);
  // Moves the hot point and centres the bounds on it; a point that is not finite is refused.
  void moveToPoint(QPointF point);

 private:
  int mXDir = 0;
  int mYDir = -1;
  bool mIsCircle = false;
  int mHotRadius = 0;
  int mTooltipDisplacement = 0;
  QPointF mHotPoint;
  QRectF mBounds;
  QString mTooltipText;
};

}  // namespace vesk
