/*
 * The flag slides up from below its parent's bottom-right corner, stays for kShowMs, then slides
 * out and hides. beginShowHideSequenceWithText() starts the sequence, and animateIn() runs each
 * slide as a self-deleting geometry animation. Each slide ends in animationEnded(), which advances
 * the state. The single-shot timer triggers the slide out. The parent's resize events are filtered
 * so the flag's rests and any running slide follow the corner.
 */
#include "sharingsetup/SavedFlag.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace vesk {

SavedFlag::SavedFlag(QWidget *parent) : QWidget(parent) {
  // The parent's Resize events reach eventFilter() from here on.
  if (parent) parent->installEventFilter(this);
  mLastUsedTimer.setSingleShot(true);
  connect(&mLastUsedTimer, &QTimer::timeout, this, &SavedFlag::animateOut);
  // The flag is sized to its placeholder text before any real text is set.
  recalculateViewWidth();
  setAccessibleName(mText);
  hide();
}

void SavedFlag::setText(const QString &text) {
  mText = text;
  setAccessibleName(text);
  recalculateViewWidth();
  update();
}

void SavedFlag::setFlagColor(const QColor &color) {
  mFlagColor = color;
  update();
}

void SavedFlag::setTextColor(const QColor &color) {
  mTextColor = color;
  update();
}

void SavedFlag::recalculateViewWidth() {
  const QSize textSize = QFontMetrics(font()).size(Qt::TextSingleLine, mText);
  // The text's size is padded by 14 points across and 6 down. resize() keeps the top-left corner
  // where it is.
  resize(textSize.width() + 14, textSize.height() + 6);  // the origin stays
}

void SavedFlag::stopAnimation() {
  // The animation deletes itself when stopped, and the QPointer then goes null.
  if (mViewAnimator) mViewAnimator->stop();
}

void SavedFlag::beginShowHideSequenceWithText(const QString &text) {
  // The flag is hidden until the new slide has been set up, then shown.
  hide();
  if (text != mText) {
    // Another message: from below the edge again.
    stopAnimation();
    if (QWidget *superview = parentWidget())
      move(superview->width() - width(), superview->height());
    update();
  }
  setText(text);
  animateIn(true);
  show();
  raise();
  setTimer();
}

void SavedFlag::animateIn(bool in) {
  // Only a slide in with the text already used can be skipped. A slide out, or the same text while
  // Hidden or SlidingOut, always starts a new slide.
  if (in && mText == mLastUsedText) {
    if (mFlagState == FlagState::SlidingIn) return;
    if (mFlagState == FlagState::Shown) {
      setTimer();
      return;
    }
  }
  mLastUsedText = mText;
  stopAnimation();
  placeRects();
  // For example, in a 400×300 parent a 60×20 flag slides from (340,300) to (340,280).
  mFlagState = in ? FlagState::SlidingIn : FlagState::SlidingOut;
  auto *animation = new QPropertyAnimation(this, "geometry", this);
  animation->setDuration(kSlideMs);
  animation->setEasingCurve(QEasingCurve::InQuad);
  animation->setStartValue(in ? mAnimatedOutRect : mAnimatedInRect);
  animation->setEndValue(in ? mAnimatedInRect : mAnimatedOutRect);
  connect(animation, &QPropertyAnimation::finished, this, &SavedFlag::animationEnded);
  mViewAnimator = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SavedFlag::placeRects() {
  const QWidget *superview = parentWidget();
  const QSize area = superview ? superview->size() : size();
  mAnimatedInRect = QRect(QPoint(area.width() - width(), area.height() - height()), size());
  // The out rect lies one flag height lower, just below the parent's bottom edge.
  mAnimatedOutRect = mAnimatedInRect.translated(0, height());
}

bool SavedFlag::eventFilter(QObject *watched, QEvent *event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize &&
      mFlagState != FlagState::Hidden) {
    // To the new corner, wherever the slide is.
    const QPoint shift = -mAnimatedInRect.topLeft();
    placeRects();
    move(pos() + shift + mAnimatedInRect.topLeft());
    if (mViewAnimator && mViewAnimator->state() == QAbstractAnimation::Running) {
      const bool in = mFlagState == FlagState::SlidingIn;
      // A running slide gets new end points, so it finishes at the new corner.
      mViewAnimator->setStartValue(in ? mAnimatedOutRect : mAnimatedInRect);
      mViewAnimator->setEndValue(in ? mAnimatedInRect : mAnimatedOutRect);
    }
  }
  return QWidget::eventFilter(watched, event);
}

void SavedFlag::animationEnded() {
  if (mFlagState == FlagState::SlidingIn) {
    mFlagState = FlagState::Shown;
  } else if (mFlagState == FlagState::SlidingOut) {
    mFlagState = FlagState::Hidden;
    // While hidden, the flag is out of view and assistive tools cannot read it.
    hide();
  }
}

// Calling start() again restarts the countdown, which is how a repeat of the same text extends the
// display.
void SavedFlag::setTimer() { mLastUsedTimer.start(kShowMs); }

void SavedFlag::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), mFlagColor);
  painter.setPen(mTextColor);
  painter.drawText(rect(), Qt::AlignCenter, mText);
}

}  // namespace vesk
