#include "widgets/ImageAnimator.h"

#include "widgets/BorderlessWindow.h"
#include "widgets/ImageAnimatorView.h"
#include "widgets/SaneGeometry.h"
#include "widgets/ScreenHelper.h"

#include <QEasingCurve>
#include <QEventLoop>
#include <algorithm>
#include <cmath>

namespace vesk {

void ImageAnimator::DeleteLater::operator()(QVariantAnimation *animation) const {
  animation->deleteLater();
}

ImageAnimator &ImageAnimator::sharedAnimator() {
  // Made once and never destroyed, so no animation object outlives the application object.
  static ImageAnimator *animator = new ImageAnimator;
  return *animator;
}

BorderlessWindow *ImageAnimator::overlayWindow() const { return mScreenWindow.get(); }

void ImageAnimator::stopRun() {
  if (!mRun) return;
  // Forgotten before it stops, so nothing it still sends counts.
  const std::unique_ptr<QVariantAnimation, DeleteLater> run = std::move(mRun);
  run->stop();
}

void ImageAnimator::setImage(const QImage &image) {
  stopRun();
  ++mRunNumber;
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

void ImageAnimator::setDuration(int durationMs) { mDurationMs = std::max(durationMs, 0); }

void ImageAnimator::setAnimation(const Animation &animation) {
  const auto frame = [](const std::optional<QRectF> &given, const QRectF &absent) {
    return given ? SaneGeometry::windowRect(*given).value_or(absent) : absent;
  };
  mStartRect = frame(animation.startFrame, QRectF(0, 0, 0, 0));
  mEndRect = frame(animation.endFrame, QRectF(0, 0, 100, 100));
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
  stopRun();
  if (mDurationMs == 0) {
    setCurrentProgress(1.0);  // nothing to fly: the run is its final step
    return;
  }
  auto *run = new QVariantAnimation;
  run->setStartValue(0.0);
  run->setEndValue(1.0);
  run->setEasingCurve(QEasingCurve::InOutSine);
  run->setDuration(mDurationMs);
  QObject::connect(run, &QVariantAnimation::valueChanged, run, [this, run](const QVariant &value) {
    if (run == mRun.get()) setCurrentProgress(value.toDouble());
  });
  mRun.reset(run);
  if (mBlockingMode == BlockingMode::NonBlocking) {
    run->start();
    return;
  }
  // Until this run's animation stops: at its end, or when another run or done() stops it.
  QEventLoop loop;
  QObject::connect(run, &QAbstractAnimation::stateChanged, &loop, [&loop](QAbstractAnimation::State state) {
    if (state == QAbstractAnimation::Stopped) loop.quit();
  });
  run->start();
  if (run->state() == QAbstractAnimation::Running) loop.exec(QEventLoop::ExcludeUserInputEvents);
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
  if (!mScreenWindow || !std::isfinite(progress)) return;
  // A target called below may begin another run; this one then has nothing more to do.
  const std::uint64_t thisRun = mRunNumber;
  if (mFirstProgress) {
    mScreenWindow->show();
    mScreenWindow->raise();
    mFirstProgress = false;
    if (mOnStart) mOnStart();
    if (thisRun != mRunNumber) return;
    if (mAnimatedWindow && mComingOut == ComingOut::No) mAnimatedWindow->hide();
  }
  applyProgress(progress);
  if (progress >= 1.0) {
    if (mOnFinish) mOnFinish();
    if (thisRun != mRunNumber) return;
    done();
    if (mAnimatedWindow && mComingOut == ComingOut::Yes) {
      mAnimatedWindow->show();
      mAnimatedWindow->raise();
      mAnimatedWindow->activateWindow();
    }
  }
}

void ImageAnimator::done() {
  stopRun();
  if (!mScreenWindow) return;
  mView = nullptr;
  mScreenWindow->hide();
  // The step that ends the run comes from the animation's own signal; let it unwind first.
  mScreenWindow.release()->deleteLater();
}

}  // namespace vesk
