#include "destinations/hostora/HostoraFirstRun.h"

#include "log/HVLog.h"
#include "destinations/hostora/HostoraAccountWindowDriver.h"
#include "destinations/hostora/HostoraLoginHandler.h"

namespace vesk {

HostoraFirstRun::HostoraFirstRun(std::function<void(bool goOn)> done)
    : mHandler(std::make_shared<HostoraLoginHandler>()), mDone(std::move(done)) {
  HVLogWithPrefix(LogCategory::Normal, "First run: introduction and account window");
  mHandler->showIntroTutorial(
      [this](HostoraAccountWindowDriver &window) { introTutorialDone(window); });
}

void HostoraFirstRun::introTutorialDone(HostoraAccountWindowDriver &window) {
  // Kept alive for this call even if the step is let go meanwhile.
  const std::shared_ptr<HostoraLoginHandler> handler = mHandler;
  const std::function<void(bool)> done = mDone;
  window.shrinkWindowAfterTutorial();
  const std::optional<QVariantMap> account = handler->runAccountWindowForFirstLaunch();
  if (!account && !handler->userChoseNoAccount()) {
    HVLogWithPrefix(LogCategory::Normal, "First run ended without an account: quitting");
    done(false);
    return;
  }
  HVLogWithPrefix(LogCategory::Normal, account ? "First run: default account set"
                                               : "First run: the user went on without an account");
  done(true);
}

}  // namespace vesk
