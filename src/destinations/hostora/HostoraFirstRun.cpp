#include "destinations/hostora/HostoraFirstRun.h"

#include "destinations/hostoraaccount/HostoraAccountWindowDriver.h"
#include "destinations/hostoraaccount/HostoraLoginHandler.h"
#include "hosting/HostoraOMatic.h"
#include "log/HVLog.h"
#include "platform/MainThread.h"

namespace vesk {

HostoraFirstRun::HostoraFirstRun(std::function<void(bool goOn)> done,
                                 std::shared_ptr<HostoraAccountWindowDriver> window)
    : mHandler(std::make_shared<HostoraLoginHandler>(std::move(window))),
      mDone(std::move(done)),
      mAlive(std::make_shared<HostoraFirstRun *>(this)) {
  HVLogWithPrefix(LogCategory::Normal, "First run: introduction and account window");
  mHandler->showIntroTutorial(
      [this](HostoraAccountWindowDriver &window) { introTutorialDone(window); });
}

HostoraFirstRun::~HostoraFirstRun() {
  // Frees the worker from any wait on this thread; the worker's own end stops a call under way.
  mHandler->abort();
}

void HostoraFirstRun::introTutorialDone(HostoraAccountWindowDriver &window) {
  if (mWorker.joinable()) return;
  // Greyed from the Skip until its run begins: a form finished before the window runs would be
  // lost.
  window.setBusy(true);
  window.shrinkWindowAfterTutorial();
  mWorker = std::jthread([handler = mHandler,
                          alive = std::weak_ptr<HostoraFirstRun *>(mAlive)](std::stop_token stop) {
    // The step's end stops a service call under way, so quitting never waits on the service.
    const HostoraOMatic::ThreadStopScope stopScope(stop);
    const std::optional<QVariantMap> account = handler->runAccountWindowForFirstLaunch();
    const bool goOn = account || handler->userChoseNoAccount();
    if (!goOn) {
      HVLogWithPrefix(LogCategory::Normal, "First run ended without an account: quitting");
    } else {
      HVLogWithPrefix(LogCategory::Normal, account
                                               ? "First run: default account set"
                                               : "First run: the user went on without an account");
    }
    MainThread::run([alive, goOn] {
      // Gone meanwhile: the application is quitting and nobody waits for the answer.
      if (const std::shared_ptr<HostoraFirstRun *> step = alive.lock()) {
        const std::function<void(bool)> done = (*step)->mDone;  // may let the step go
        done(goOn);
      }
    });
  });
}

}  // namespace vesk
