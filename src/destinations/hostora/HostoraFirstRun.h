#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "sharing/ProfileClass.h"

namespace vesk {

class HostoraAccountWindowDriver;
class HostoraLoginHandler;

// The hosting destination's part of the first start: the introduction, then the account window,
// whose account becomes the default one. Calls `done(true)` once the account window has given the
// default account (or the user went on without one), `done(false)` when it was ended from outside
// (the application is quitting). Made, called back and destroyed on the GUI thread; the account
// flow, with its calls to the service, runs on a worker of its own, so the window stays drawn and
// the application answers while the service is slow.
class HostoraFirstRun : public FirstRunStep {
 public:
  // `window` is the application's account window unless another driver is given.
  explicit HostoraFirstRun(std::function<void(bool goOn)> done,
                           std::shared_ptr<HostoraAccountWindowDriver> window = {});
  // Ends the flow, stops a service call under way and joins the worker.
  ~HostoraFirstRun() override;

 private:
  void introTutorialDone(HostoraAccountWindowDriver &window);

  std::shared_ptr<HostoraLoginHandler> mHandler;
  std::function<void(bool goOn)> mDone;
  // The GUI thread's proof that this step is still there when the worker's result arrives.
  std::shared_ptr<HostoraFirstRun *> mAlive;
  std::jthread mWorker;  // last: joined before the rest goes
};

}  // namespace vesk
