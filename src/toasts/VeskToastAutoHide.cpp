/*
 * Keeps a toast's fade state as flags and answers each event with the actions the toast must carry
 * out; it never touches a timer or window itself.
 */
#include "toasts/VeskToastAutoHide.h"

namespace vesk {

using Kind = VeskToastAutoHide::Action::Kind;

bool VeskToastAutoHide::autoHideCriteriaHold() const {
  return mShowAutoHideControl && mAutoHide && mTimeoutExpired && !mMouseOver && !mDismissed;
}

VeskToastAutoHide::Actions VeskToastAutoHide::fadeIn() {
  mState = AnimationState::FadingIn;
  return {{Kind::FadeIn}};
}

VeskToastAutoHide::Actions VeskToastAutoHide::fadeOut(double seconds) {
  mState = AnimationState::FadingOut;
  return {{Kind::FadeOut, seconds}};
}

VeskToastAutoHide::Actions VeskToastAutoHide::start() { return mClosed ? Actions{} : fadeIn(); }

VeskToastAutoHide::Actions VeskToastAutoHide::animationEnded() {
  // The ended animation is read before the state resets to Idle. A finished fade-out closes the
  // toast, and the first finished fade-in schedules the 4-second wait; it is never scheduled
  // twice, since mTimeoutExpired stays set.
  const AnimationState ended = mState;
  mState = AnimationState::Idle;
  if (ended == AnimationState::FadingOut) {
    mClosed = true;
    return {{Kind::Close}};
  }
  if (ended == AnimationState::FadingIn && !mTimeoutExpired && !mDismissed) {
    return {{Kind::ScheduleTimeout, kTimeoutSeconds}};
  }
  return {};
}

VeskToastAutoHide::Actions VeskToastAutoHide::timeoutExpired() {
  // The flag is set even when the toast cannot fade now, so a later pointerLeft can still start
  // the fade.
  mTimeoutExpired = true;
  return autoHideCriteriaHold() ? fadeOut(kAutoHideFadeSeconds) : Actions{};
}

VeskToastAutoHide::Actions VeskToastAutoHide::pointerEntered() {
  mMouseOver = true;
  // Coming back is for a toast fading by itself; a dismissed one goes.
  if (mState == AnimationState::FadingOut && !mDismissed) {
    return fadeIn();
  }
  return {};
}

VeskToastAutoHide::Actions VeskToastAutoHide::pointerLeft() {
  mMouseOver = false;
  // A fade-out already under way is not restarted.
  return autoHideCriteriaHold() && mState != AnimationState::FadingOut ? fadeOut(kAutoHideFadeSeconds) : Actions{};
}

VeskToastAutoHide::Actions VeskToastAutoHide::setAutoHide(bool autoHide) {
  mAutoHide = autoHide;
  return {};
}

VeskToastAutoHide::Actions VeskToastAutoHide::dismiss() {
  // A second dismissal, or one after closing, does nothing.
  if (mClosed || mDismissed) {
    return {};
  }
  mDismissed = true;
  Actions actions{{Kind::CancelTimeout}};
  const Actions fade = fadeOut(kDismissFadeSeconds);
  actions.insert(actions.end(), fade.begin(), fade.end());
  return actions;
}

}  // namespace vesk
