#include "widgets/ImageAnimator.h"

#include "widgets/BorderlessWindow.h"
#include "widgets/ImageAnimatorView.h"
#include "widgets/ScreenHelper.h"

#include <QEasingCurve>
#include <QEventLoop>

namespace vesk {

ImageAnimator &ImageAnimator::sharedAnimator() {
  // Made once and never destroyed, so no animation object outlives the application object.
  static ImageAnimator *animator = new ImageAnimator;
  return *animator;
}

ImageAnimator::ImageAnimator() {
  mAnimation.setStartValue(0.0);
  mAnimation.setEndValue(1.0);
  mAnimation.setEasingCurve(QEasingCurve::InOutSine);
  QObject::connect(&mAnimation, &QVariantAnimation::valueChanged, [this](const QVariant &v) {
    if (mAnimation.state() == QAbstractAnimation::Running || v.toDouble() >= 1.0)
      setCurrentProgress(v.toDouble());
  });
}

BorderlessWindow *ImageAnimator::overlayWindow() const { return mScreenWindow.get(); }

void ImageAnimator::setImage(const QImage &image) {
  mAnimation.stop();
  mScreenWindow.reset();
  // The overlay starts over the menu-bar screen and then follows the flying rectangle.
  const std::vector<ScreenFrame> screens = ScreenHelper::currentScreenFrames();
  const QRectF screenRect = screens.empty() ? QRectF() : screens.front().frame;
  mScreenWindow = std::make_unique<BorderlessWindow>(screenRect, QStringLiteral("ImageAnimator"));
  mScreenWindow->makeTransparent(BorderlessWindow::Transparency::Transparent);
  mScreenWindow->setLevel(BorderlessWindow::Level::Floating);
  mScreenWindow->setAttribute(Qt::WA_TransparentForMouseEvents);
  mView = new ImageAnimatorView(*mScreenWindow);
  mView->setGeometry(0, 0, mScreenWindow->width(), mScreenWindow->height());
  mView->setImage(image);
}

void ImageAnimator::setAnimatedWindow(QWidget *window) { mAnimatedWindow = window; }

void ImageAnimator::setDuration(int durationMs) { mAnimation.setDuration(std::max(durationMs, 0)); }

void ImageAnimator::setStartRect(const QRectF &start, const QRectF &end) {
  mStartRect = start;
  mEndRect = end;
}

void ImageAnimator::setAnimation(const Animation &animation) {
  mStartRect = animation.startFrame.value_or(QRectF(0, 0, 0, 0));
  mEndRect = animation.endFrame.value_or(QRectF(0, 0, 100, 100));
  mFadeIn = animation.effect == Animation::Effect::FadeIn;
  mFadeOut = animation.effect == Animation::Effect::FadeOut;
  // Place the still hidden overlay at the start, with this run's starting opacity; this is not a
  // step of the run, so it neither shows the overlay nor hides the real window.
  applyProgress(0.0);
  mFirstProgress = true;
  mComingOut = ComingOut::No;
}

void ImageAnimator::startAnimation() {
  if (!mScreenWindow) return;
  mAnimation.stop();
  if (mBlockingMode == BlockingMode::NonBlocking) {
    mAnimation.start();
    return;
  }
  QEventLoop loop;
  QObject::connect(&mAnimation, &QAbstractAnimation::finished, &loop, &QEventLoop::quit);
  mAnimation.start();
  if (mAnimation.state() == QAbstractAnimation::Running) loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void ImageAnimator::applyProgress(double progress) {
  if (!mView) return;
  const double q = std::min(progress, 1.0);
  if (mFadeIn) mView->setTransparency(q);
  if (mFadeOut) mView->setTransparency(1.0 - q);
  const QRectF &a = mStartRect;
  const QRectF &b = mEndRect;
  mView->setRect(QRectF(a.x() + (b.x() - a.x()) * q, a.y() + (b.y() - a.y()) * q,
                        a.width() + (b.width() - a.width()) * q,
                        a.height() + (b.height() - a.height()) * q));
}

void ImageAnimator::setCurrentProgress(double progress) {
  if (!mScreenWindow) return;
  if (mFirstProgress) {
    mScreenWindow->show();
    mScreenWindow->raise();
    if (mOnStart) mOnStart();
    mFirstProgress = false;
    if (mAnimatedWindow && mComingOut == ComingOut::No) mAnimatedWindow->hide();
  }
  applyProgress(progress);
  if (progress >= 1.0) {
    if (mOnFinish) mOnFinish();
    done();
    if (mAnimatedWindow && mComingOut == ComingOut::Yes) {
      mAnimatedWindow->show();
      mAnimatedWindow->raise();
      mAnimatedWindow->activateWindow();
    }
  }
}

void ImageAnimator::done() {
  if (!mScreenWindow) return;
  mView = nullptr;
  mScreenWindow->hide();
  // The step that ends the run comes from the animation's own signal; let it unwind first.
  mScreenWindow.release()->deleteLater();
}

}  // namespace vesk
