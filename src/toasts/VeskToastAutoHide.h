#pragma once

#include <vector>

namespace vesk {

// When a toast fades in and out, without a display: the toast feeds it what happens (an
// animation ended, the 4-second wait ran out, the pointer came or went, the user dismissed it) and
// carries out the actions it answers. GUI thread.
//
// A toast with the auto-hide control shown and auto-hide on fades out over 1 s, 4 s after it has
// faded in, or, when the pointer is over it then, once the pointer leaves. The pointer entering a
// toast that is fading out by itself brings it back. A dismissed toast fades out over 0.25 s and
// does not come back.
class VeskToastAutoHide {
 public:
  enum class AnimationState { Idle, FadingIn, FadingOut };
  struct Action {
    enum class Kind { FadeIn, FadeOut, ScheduleTimeout, CancelTimeout, Close };
    Kind kind;
    double seconds = 0;   // FadeOut: duration; ScheduleTimeout: delay
    bool operator==(const Action &) const = default;
  };
  using Actions = std::vector<Action>;

  static constexpr double kTimeoutSeconds = 4.0;
  static constexpr double kAutoHideFadeSeconds = 1.0;
  static constexpr double kDismissFadeSeconds = 0.25;

  VeskToastAutoHide(bool showAutoHideControl, bool autoHide)
      : mShowAutoHideControl(showAutoHideControl), mAutoHide(autoHide) {}

  void setShowAutoHideControl(bool show) { mShowAutoHideControl = show; }
  // The user switched the check box.
  Actions setAutoHide(bool autoHide);

  Actions start();
  Actions animationEnded();
  Actions timeoutExpired();
  Actions pointerEntered();
  Actions pointerLeft();
  Actions dismiss();

  AnimationState animationState() const { return mState; }

 private:
  bool autoHideCriteriaHold() const;
  Actions fadeOut(double seconds);
  Actions fadeIn();

  bool mShowAutoHideControl;
  bool mAutoHide;
  AnimationState mState = AnimationState::Idle;
  bool mMouseOver = false;
  bool mTimeoutExpired = false;
  bool mDismissed = false;
  bool mClosed = false;
};

}  // namespace vesk
