#pragma once

#include "widgets/AttachedWindowGeometry.h"
#include "widgets/BorderlessWindow.h"

#include <QColor>
#include <QPointer>

namespace vesk {

// A borderless pop-over that wraps a view in a rounded, translucent dark panel with an arrow
// pointing at a point, on a chosen side of it or, with AttachedSide::Automatic, on the side where it
// fits (chosen once, here). Created hidden; the owner shows and closes it. It is not a Qt child of
// the parent window (the owner decides its lifetime) but stays above it as a transient window.
class MAAttachedWindow : public BorderlessWindow {
  Q_OBJECT
 public:
  // `point` is in `window`'s coordinates (y up from its bottom-left corner), or in y-up global
  // coordinates when `window` is null; a point that is not finite counts as the origin, and a
  // negative or non-finite distance as 0. The view becomes the panel's child.
  MAAttachedWindow(QWidget &view, QPointF point, QWidget *window = nullptr,
                   AttachedSide side = AttachedSide::Automatic, double distance = 0);
  ~MAAttachedWindow() override;

  // Moves the panel; `side` must not be Automatic (that choice is made only at creation). A point
  // that is not finite is refused: the panel stays.
  void setPoint(QPointF point, AttachedSide side);
  AttachedSide side() const { return mSide; }

  void setBackgroundColor(const QColor &color);
  void setBorderColor(const QColor &color);
  double borderWidth() const { return mMetrics.borderWidth; }
  void setBorderWidth(double width);  // at most the view margin
  double viewMargin() const { return mMetrics.viewMargin; }
  void setViewMargin(double margin);  // never negative; re-limits the corner radius
  double arrowBaseWidth() const { return mMetrics.arrowBaseWidth; }
  void setArrowBaseWidth(double width);
  double arrowHeight() const { return mMetrics.arrowHeight; }
  void setArrowHeight(double height);  // never negative; NaN or infinite counts as 0
  bool hasArrow() const { return mMetrics.hasArrow; }
  void setHasArrow(bool hasArrow);
  double cornerRadius() const { return mMetrics.cornerRadius; }
  void setCornerRadius(double radius);
  bool drawsRoundCornerBesideArrow() const { return mMetrics.drawsRoundCornerBesideArrow; }
  void setDrawsRoundCornerBesideArrow(bool rounded);

  const AttachedWindowMetrics &metrics() const { return mMetrics; }
  // The wrapped view's frame inside the window (y up).
  QRectF viewFrame() const { return mViewFrame; }

 protected:
  void paintEvent(QPaintEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  QPointF screenPoint() const;
  void layoutPanel();
  void redisplay();

  QPointer<QWidget> mView;
  QPointer<QWidget> mWindow;
  QPointF mPoint;
  AttachedSide mSide = AttachedSide::Below;
  double mDistance = 0;
  AttachedWindowMetrics mMetrics;
  QColor mBorderColor = Qt::white;
  QColor mBackgroundColor = QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.75f);
  QRectF mViewFrame;
  bool mResizing = false;
};

}  // namespace vesk
