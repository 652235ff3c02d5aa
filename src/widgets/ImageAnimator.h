#pragma once

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QVariantAnimation>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vesk {

class BorderlessWindow;
class ImageAnimatorView;

// Flies the picture of a window between two places in an overlay window: the launcher's opening
// splash, the more ball and the history window. One for the whole process; every run follows the
// same order: setImage, setAnimatedWindow, setDuration, setAnimation, setComingOut (after
// setAnimation, which clears it), startAnimation. Runs on the GUI event loop; unless told to block,
// startAnimation returns at once.
//
// A run may begin while another runs (a window closed during its opening): setImage abandons the
// old run, and only the steps of the running animation, one animation object per run, move the
// overlay or end a run.
class ImageAnimator {
 public:
  // One view's animation: its start and end frames and its fade.
  struct Animation {
    enum class Effect { None, FadeIn, FadeOut };
    std::optional<QRectF> startFrame;  // y-up global coordinates; default: empty at the origin
    std::optional<QRectF> endFrame;    // default: (0, 0, 100, 100)
    Effect effect = Effect::None;
  };
  enum class ComingOut { No, Yes };
  // NonBlocking: startAnimation returns at once. Blocking: it returns when the run has ended,
  // running the event loop meanwhile with user input held back.
  enum class BlockingMode { Blocking, NonBlocking };

  static ImageAnimator &sharedAnimator();
  ImageAnimator(const ImageAnimator &) = delete;
  ImageAnimator &operator=(const ImageAnimator &) = delete;

  // Discards the previous overlay and makes a new, hidden one showing `image`.
  void setImage(const QImage &image);
  // The real window the animation stands for; not owned.
  void setAnimatedWindow(QWidget *window);
  // For the next startAnimation (a running run keeps its own). 0 runs one final step at once.
  void setDuration(int durationMs);
  void setAnimationBlockingMode(BlockingMode mode) { mBlockingMode = mode; }
  // A frame that is not finite counts as absent (its default); negative sizes count as 0.
  void setAnimation(const Animation &animation);
  // Yes: the real window is made key and shown when the run ends. No: it is hidden when it starts.
  void setComingOut(ComingOut comingOut) { mComingOut = comingOut; }
  void setStartingTarget(std::function<void()> onStart) { mOnStart = std::move(onStart); }
  void setFinishedTarget(std::function<void()> onFinish) { mOnFinish = std::move(onFinish); }
  void startAnimation();

  // One step at eased progress `progress` (0..1, more ends the run). The running animation calls it.
  void setCurrentProgress(double progress);
  // Ends the run: stops its animation and removes the overlay.
  void done();

  bool isAnimating() const { return mRun && mRun->state() == QAbstractAnimation::Running; }
  BorderlessWindow *overlayWindow() const;
  ImageAnimatorView *overlayView() const { return mView; }

 private:
  // The animation object may be inside its own signal when its run ends.
  struct DeleteLater {
    void operator()(QVariantAnimation *animation) const;
  };

  ImageAnimator() = default;
  void applyProgress(double progress);
  void stopRun();

  int mDurationMs = 250;
  std::unique_ptr<QVariantAnimation, DeleteLater> mRun;  // the running run's animation
  std::uint64_t mRunNumber = 0;                            // counts setImage calls: one per run
  std::unique_ptr<BorderlessWindow> mScreenWindow;
  ImageAnimatorView *mView = nullptr;
  QPointer<QWidget> mAnimatedWindow;
  QRectF mStartRect;
  QRectF mEndRect;
  bool mFadeIn = false;
  bool mFadeOut = false;
  ComingOut mComingOut = ComingOut::No;
  BlockingMode mBlockingMode = BlockingMode::NonBlocking;
  bool mFirstProgress = false;
  std::function<void()> mOnStart;
  std::function<void()> mOnFinish;
};

}  // namespace vesk
