#include "widgets/TooltipDelayMachine.h"

namespace vesk {

void TooltipDelayMachine::forgetWait() {
  mDelayStart.reset();
  mDelayInterval = 0;
}

TooltipDelayMachine::Action TooltipDelayMachine::step(const Input &in) {
  const Action hideIfShown = in.tooltipWindowVisible ? Action::Hide : Action::None;

  if (!in.hasDelay) {
    Action action = Action::None;
    if (!in.pointerInWindow || !in.current) {
      action = hideIfShown;
    } else if (in.tooltipWindowVisible) {
      if (in.current != mPrevious) action = Action::Show;
    } else if (in.current == mPrevious) {
      action = Action::Show;  // the pointer stayed on it for a second poll
    }
    mPrevious = in.current;
    return action;
  }

  if (!in.pointerInWindow) {
    forgetWait();
    return hideIfShown;
  }
  if (!in.current) {
    // The wait goes on, its interval frozen: coming back within a second keeps the earned delay.
    return hideIfShown;
  }

  Action action = Action::None;
  if (in.tooltipWindowVisible) {
    if (mDelayInterval >= kDelaySeconds) action = Action::Show;
  } else {
    if (!mDelayStart) {
      mDelayStart = in.nowSeconds;
      mDelayInterval = 0;
    } else if (in.nowSeconds - *mDelayStart - mDelayInterval >= kDelaySeconds) {
      forgetWait();  // the pointer was away from the tooltips for a second
    }
    if (in.current == mPrevious) {
      if (mDelayInterval >= kDelaySeconds) action = Action::Show;
    } else if (mDelayInterval < kDelaySeconds) {
      mDelayStart = in.nowSeconds;
    }
  }
  mPrevious = in.current;
  if (mDelayStart) mDelayInterval = in.nowSeconds - *mDelayStart;
  return action;
}

}  // namespace vesk
