#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>

class QPainter;

namespace vesk {

// One floating round button of the more ball: it rises towards the pointer (its depth grows as the
// pointer comes near), leans towards the ball's middle, swells while pressed and casts a yellow
// glow. View coordinates of the more ball (points, y up). GUI thread.
class MoreBallButton {
 public:
  enum class Center { Hit, Drawing };

  MoreBallButton(QString imageName, QPointF center, float size, std::function<void()> action);

  // Depth from the pointer's distance to the button's centre (pressed button) or hit centre
  // (others): 1 far away, 4 under the pointer. Answers whether the pointer is on the button.
  bool setZPosBasedOnProximity(QPointF point, Center center);
  // push = (push + 1) * factor, kept within 0..100 (below 0.1 becomes 0).
  void updatePushFactor(float factor);
  // Recomputes where the button is drawn; true when that changed.
  bool calculateDestinationRectangleAndIfNeedsRedrawing();
  void drawWithDimming(QPainter &painter, float dimming, double viewHeight) const;
  void doAction() const;

  void setZPos(float z) { mZPos = z; }
  void setShow(bool show) { mShow = show; }
  void setDontShadow(bool dontShadow) { mDontShadow = dontShadow; }
  void setIsLogo(bool isLogo) { mIsLogo = isLogo; }
  void setImage(const QImage &image);

  QString imageName() const { return mImageName; }
  QPointF center() const { return mCenter; }
  float zPos() const { return mZPos; }
  float pushFactor() const { return mPushFactor; }
  float size() const { return mSize; }
  bool isShown() const { return mShow; }
  QRectF destRect() const { return mDestRect; }
  QRectF extentRect() const { return mExtentRect; }
  QPointF hitCenter() const { return mHitCenter; }

  static constexpr double kBallMiddleX = 230;
  static constexpr double kMaxDistance = 150;
  static constexpr double kHitRadius = 45;

 private:
  QString mImageName;
  QImage mImage;
  QPointF mCenter;
  float mZPos = 1;
  float mSize = 1;
  std::function<void()> mAction;
  double mSourceWidth = 0;
  double mSourceHeight = 0;
  float mShadowFactor = 2.0f;
  float mPushFactor = 0;
  bool mDontShadow = false;
  bool mShow = true;
  bool mIsLogo = false;
  QRectF mDestRect;
  QRectF mExtentRect;
  QSizeF mShadowOffset;
  QPointF mHitCenter;
};

}  // namespace vesk
