// The first run of the application controller: introduction, account window, default account.
#include "destinations/hostora/HostoraAccountWindowDriver.h"
#include "destinations/hostora/HostoraLoginHandler.h"
#include "log/HVLog.h"
#include "shell/OrvaneController.h"

namespace vesk {

void OrvaneController::beginFirstRun() {
  if (mIsSetUp || mStartupAccountHandler) return;
  HVLogWithPrefix(LogCategory::Normal, "First run: introduction and account window");
  mStartupAccountHandler = std::make_shared<HostoraLoginHandler>();
  mStartupAccountHandler->showIntroTutorial(
      [this](HostoraAccountWindowDriver &window) { introTutorialDone(window); });
}

void OrvaneController::introTutorialDone(HostoraAccountWindowDriver &window) {
  // Kept alive for this call even if the controller lets go of it meanwhile.
  const std::shared_ptr<HostoraLoginHandler> handler = mStartupAccountHandler;
  if (!handler) return;
  window.shrinkWindowAfterTutorial();
  const std::optional<QVariantMap> account = handler->runAccountWindowForFirstLaunch();
  if (!account && !handler->userChoseNoAccount()) {
    // The window was ended from outside: the application is quitting.
    HVLogWithPrefix(LogCategory::Normal, "First run ended without an account: quitting");
    return;
  }
  HVLogWithPrefix(LogCategory::Normal, account ? "First run: default account set"
                                               : "First run: the user went on without an account");
  mStartupAccountHandler.reset();
  finishSetup();
}

}  // namespace vesk
