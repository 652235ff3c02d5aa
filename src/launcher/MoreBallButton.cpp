/*
 * Models one floating round button of the ball in y-up view coordinates. Each tick,
 * setZPosBasedOnProximity turns the pointer's distance into a depth from 1 to 4, and
 * updatePushFactor grows or decays the press. calculateDestinationRectangleAndIfNeedsRedrawing
 * then turns depth and size into a lifted, leaning drawing rectangle and hit centre.
 * drawWithDimming paints at that rectangle, with a black disc behind while dimmed or a yellow glow
 * otherwise.
 */
#include "launcher/MoreBallButton.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "platform/ScreenGeometry.h"

namespace vesk {

MoreBallButton::MoreBallButton(QString imageName, QPointF center, float size, std::function<void()> action)
    : mImageName(std::move(imageName)), mCenter(center), mSize(size), mAction(std::move(action)) {
  mHitCenter = center;
}

// Source size is in points. Example: a 200-pixel image at ratio 2 gives 100; a zero ratio counts
// as 1.
void MoreBallButton::setImage(const QImage &image) {
  mImage = image;
  const double ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
  mSourceWidth = image.width() / ratio;
  mSourceHeight = image.height() / ratio;
}

// Distance is truncated and capped at 150, then depth = 4 - min(push/33 + 2d/100, 3). Example: d =
// 50 with no push gives nearness 1 and z = 3; d ≥ 150 gives z = 1. For the logo, nearness is 3,
// and the hit is its drawn rectangle while shown.
bool MoreBallButton::setZPosBasedOnProximity(QPointF point, Center center) {
  const QPointF reference = center == Center::Drawing ? mCenter : mHitCenter;
  const double dx = std::trunc(point.x() - reference.x());
  const double dy = std::trunc(point.y() - reference.y());
  const double d = std::min(std::sqrt(dx * dx + dy * dy), kMaxDistance);
  const double nearness = mIsLogo ? 3 : 2 * d / 100;
  mZPos = float(4 - std::min(mPushFactor / 33 + nearness, 3.0));
  if (mIsLogo) {
    return mShow && mDestRect.contains(point);
  }
  return d / mSize < kHitRadius;
}

// Example rise with factor 8 from 0: 8, then 72, then 100 after capping.
void MoreBallButton::updatePushFactor(float factor) {
  mPushFactor = (mPushFactor + 1) * factor;
  if (mPushFactor > 100) {
    mPushFactor = 100;
  } else if (mPushFactor < 0.1f) {
    mPushFactor = 0;
  }
}

// Depth lifts the hit centre by (1 + shadow) * z and leans it toward x = 230 by z% of the gap.
// Scale = z/60 + size - 0.1; for example, size 1 at z 1 gives about 0.917.
bool MoreBallButton::calculateDestinationRectangleAndIfNeedsRedrawing() {
  const double z = mZPos;
  const double s = mShadowFactor;
  const double hitY = mCenter.y() - (1 + s) * z;
  const double shift = z / 100 * (kBallMiddleX - mCenter.x());
  mHitCenter = QPointF(mCenter.x() - shift, hitY);
  mShadowOffset = QSizeF(-shift * s, -3 - s * z);
  const double scale = z / 60 + (mSize - 0.1);
  const double width = mSourceWidth * scale;
  const double height = mSourceHeight * scale;
  const QRectF rect(mHitCenter.x() - width / 2, mHitCenter.y() - height / 2, width, height);
  mExtentRect = rect.adjusted(-50, -50, 50, 50);
  const bool changed = rect != mDestRect;
  mDestRect = rect;
  return changed;
}

// Below full dimming, a black disc sits under the faded image. At full brightness, five stacked
// rings of 6% yellow form the glow, offset by the shadow.
void MoreBallButton::drawWithDimming(QPainter &painter, float dimming, double viewHeight) const {
  if (!mShow || mImage.isNull()) {
    return;
  }
  const QRectF target = ScreenGeometry::flipInView(mDestRect, viewHeight);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (dimming < 1) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(target.adjusted(0.5, 0.5, -0.5, -0.5));
  } else if (!mDontShadow) {
    // The glow: the button's own shape, blurred in yellow, under it at the shadow offset.
    const QRectF shadowRect = target.translated(mShadowOffset.width(), -mShadowOffset.height());
    const QColor yellow(248, 207, 0);
    for (int ring = 10; ring > 0; ring -= 2) {
      QColor c = yellow;
      c.setAlphaF(0.06f);
      painter.setPen(Qt::NoPen);
      painter.setBrush(c);
      painter.drawEllipse(shadowRect.adjusted(-ring / 2.0, -ring / 2.0, ring / 2.0, ring / 2.0));
    }
  }
  painter.setOpacity(painter.opacity() * dimming);
  painter.drawImage(target, mImage);
  painter.restore();
}

void MoreBallButton::doAction() const {
  if (mAction) {
    mAction();
  }
}

}  // namespace vesk
