#pragma once

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QWidget>
#include <array>
#include <memory>

#include "launcher/SunAnimation.h"

class QAbstractButton;

namespace vesk {

class SunLauncher;
class TooltipManager;

// Draws the docked sun and makes it react to the pointer: each frame it weighs the launcher's
// states by the pointer's distance to their hot spots, eases the drawn pose towards their blend and
// draws the body, rays and balls turned into the orientation of the dock. A press near the centre
// (or with Shift) drags the sun to another edge; any other press is a click on the state under it.
// The sun and its balls are buttons for assistive tools ("Vesk Launcher", "Capture", "History",
// "More"). GUI thread.
class SunView : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kDragRadius = 18;
  static constexpr int kMaxCachedRays = 80;

  SunView(SunLauncher &launcher, QWidget *parent);
  ~SunView() override;

  void setProgress(int percent) { mAnimation.setProgress(percent); }
  int progress() const { return mAnimation.progress(); }
  // After every placement: lays the balls' tool tips out again.
  void sunPositionHasBeenSet() { setupTooltips(); }
  void setupTooltips();
  // Each launcher-timer tick: moves a dragged sun, moves the pose one frame on and redraws while
  // anything moves.
  void updateIfNecessary();
  // One frame of the pose: the states the pointer weighs, blended and eased (opens the closed sun
  // when the pointer rests on it).
  void advanceAnimation();
  // Forgets the hover and closes the sun (the pointer left it, or a ball was used).
  void closeSun();

  bool isMoving() const { return mNowMoving; }
  bool isMouseInside() const { return mMouseInside; }
  const SunAnimation &animation() const { return mAnimation; }
  TooltipManager *tooltipManager() const { return mTooltipManager.get(); }
  int cachedRayImages() const { return int(mImageCache.size()); }
  // The sun's centre in the view (Qt widget coordinates).
  QPointF sunCenter() const;

  // The pointer in the mirrored space (origin at the top-right corner, x to the left, y down).
  QPointF mirroredPointer() const;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  // Whether the pointer is over the window's frame (whatever its shape), and what its leaving does.
  bool pointerOverWindow() const;
  void pointerLeft();
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override {}

 private:
  struct Orientation {
    QPointF origin;
    int xDir = 0;
    int yDir = 0;
  };
  Orientation getOriginAndDir() const;
  SunAnimation::Launcher launcherState() const;
  void drawDockedSun(QPainter &painter);
  void drawMovingSun(QPainter &painter);
  void drawRay(QPainter &painter, int element, QPointF center, double angle, bool onEdge);
  void drawRayAt(QPainter &painter, QPointF center, double rotation, double scale, double trans);
  QRectF drawBall(QPainter &painter, const QImage &image, const QString &offsetName, int element, double angle,
                  QPointF center, bool onEdge);
  QRectF drawSun(QPainter &painter, QPointF center, bool onEdge);
  const QImage &getRayImageWithRotation(double angle);
  void handleMoving();
  void bringAllAppWindowsForward();
  void placeAccessibleButtons(const QRectF &body, const std::array<QRectF, 3> &balls);
  void setTooltipsOn(bool on);

  SunLauncher &mDoc;
  SunAnimation mAnimation;
  QImage mSunBody;
  QImage mSunRay;
  std::array<QImage, 3> mBalls;   // capture, history, more
  std::unique_ptr<TooltipManager> mTooltipManager;
  std::array<int, 3> mTipTags{0, 0, 0};
  QPointF mToolTipOrigin{-999999, 0};
  QHash<int, QImage> mImageCache;
  QImage mUncachedRay;
  bool mMouseInside = false;
  bool mTooltipsOn = false;
  bool mNowMoving = false;
  bool mAdvanced = false;   // the pose has been worked out at least once
  QPointF mMoveStartLoc;
  int mMoveStartXDir = 0;
  int mMoveStartYDir = 0;
  QAbstractButton *mSunButton = nullptr;
  std::array<QAbstractButton *, 3> mBallButtons{};
};

}  // namespace vesk
