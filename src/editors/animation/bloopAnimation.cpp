/*
 * Animates buttons popping in by resizing their widgets about their centres on a QTimeLine. Each
 * bloopAnimation remembers one button's frame, sets its geometry on every tick and puts the
 * remembered frame back when finished. The controller builds one animation per live button and
 * chains them, each one started from the ticks of the one before it.
 */
#include "editors/animation/bloopAnimation.h"

#include <QEasingCurve>
#include <cmath>

namespace vesk {

bloopAnimation::bloopAnimation(QObject *parent) : QTimeLine(kDurationMs, parent) {
  setUpdateInterval(kFrameIntervalMs);
  setEasingCurve(QEasingCurve::OutQuad);
  // Each tick draws the frame for linear progress, currentTime over duration, not the eased value
  // the signal carries.
  connect(this, &QTimeLine::valueChanged, this, [this] { setCurrentProgress(linearProgress()); });
}

double bloopAnimation::scaleAtProgress(double p) { return p < 0.8 ? p + 0.2 : (1.8 - p) * 1.2; }

// A 100 x 40 frame at the origin at p = 0.3 gets scale 0.5, size 50 x 20 and centre (50, 20),
// giving QRect(25, 10, 50, 20).
QRect bloopAnimation::frameAtProgress(const QRect &original, double p) {
  const double scale = scaleAtProgress(p);
  const QSizeF size(original.width() * scale, original.height() * scale);
  const QPointF centre = QRectF(original).center();
  return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size).toRect();
}

double bloopAnimation::linearProgress() const {
  // A zero duration counts as finished instead of dividing by zero.
  return duration() > 0 ? static_cast<double>(currentTime()) / duration() : 1.0;
}

void bloopAnimation::setButtonToAnimate(QWidget *button) {
  mButton = button;
  // The frame is taken now, so the button must already be laid out when this is called.
  mOrigRect = button ? button->geometry() : QRect();
}

void bloopAnimation::restoreOriginalSize() {
  if (mButton) {
    mButton->setGeometry(mOrigRect);
  }
}

void bloopAnimation::setCurrentProgress(double p) {
  // The button is held through QPointer, so once it is deleted every frame does nothing.
  if (!mButton) {
    return;
  }
  if (mButton->isHidden()) {
    mButton->show();
  }
  mButton->setGeometry(frameAtProgress(mOrigRect, p));
  mButton->update();
}

bloopAnimationController::~bloopAnimationController() { stopAnimations(); }

void bloopAnimationController::setButtonArray(const QList<QWidget *> &buttons) {
  mTheButtons.clear();
  for (QWidget *button : buttons) {
    mTheButtons.append(button);
  }
}

void bloopAnimationController::startAnimation() {
  stopAnimations();
  // Old animations are stopped before they are deleted, so each run starts from fresh ones at
  // currentTime 0.
  qDeleteAll(mBloopAnimations);
  mBloopAnimations.clear();
  for (const QPointer<QWidget> &button : mTheButtons) {
    if (!button) {
      continue;
    }
    auto *animation = new bloopAnimation(this);
    animation->setButtonToAnimate(button);
    button->hide();
    if (!mBloopAnimations.isEmpty()) {
      bloopAnimation *previous = mBloopAnimations.last();
      // This starts the next animation once only. Not running at time zero holds only before its
      // first run, so later ticks of the previous animation do nothing.
      connect(previous, &QTimeLine::valueChanged, animation, [previous, animation] {
        if (animation->state() == QTimeLine::NotRunning && animation->currentTime() == 0 &&
            previous->linearProgress() >= kNextStartsAt) {
          animation->start();
        }
      });
    }
    // The last tick leaves the button near 0.96 of its size, so finishing puts back its exact
    // remembered frame.
    connect(animation, &QTimeLine::finished, this, [this, animation] { animationDidEnd(animation); });
    mBloopAnimations.append(animation);
  }
  if (!mBloopAnimations.isEmpty()) {
    mBloopAnimations.first()->start();
  }
}

void bloopAnimationController::stopAnimations() {
  for (bloopAnimation *animation : mBloopAnimations) {
    animation->stop();
  }
}

void bloopAnimationController::animationDidEnd(bloopAnimation *animation) { animation->restoreOriginalSize(); }

}  // namespace vesk
