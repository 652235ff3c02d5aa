// The first run of the application controller: the destinations' first-start steps (an
// introduction, an account), one after another, then the set-up.
#include "log/HVLog.h"
#include "sharing/ProfileLoader.h"
#include "shell/OrvaneController.h"

namespace vesk {

void OrvaneController::beginFirstRun() {
  if (mIsSetUp || mFirstRun) return;
  mFirstRunSteps = mProfileLoader->firstRunSteps();
  nextFirstRunStep();
}

void OrvaneController::nextFirstRunStep() {
  if (mFirstRunSteps.empty()) {
    finishSetup();
    return;
  }
  const auto make = std::move(mFirstRunSteps.front());
  mFirstRunSteps.erase(mFirstRunSteps.begin());
  mFirstRun = make([this](bool goOn) {
    // The window was ended from outside: the application is quitting.
    if (!goOn) return;
    // The step is still on the stack: it goes once its call has returned.
    QMetaObject::invokeMethod(
        this, [this, step = std::shared_ptr<FirstRunStep>(std::move(mFirstRun))] {},
        Qt::QueuedConnection);
    nextFirstRunStep();
  });
}

}  // namespace vesk
