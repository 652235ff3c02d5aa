#pragma once

#include <functional>
#include <memory>

#include "sharing/ProfileClass.h"

namespace vesk {

class HostoraAccountWindowDriver;
class HostoraLoginHandler;

// The hosting destination's part of the first start: the introduction, then the account window,
// whose account becomes the default one. Calls `done(true)` once the account window has given the
// default account (or the user went on without one), `done(false)` when it was ended from outside
// (the application is quitting). GUI thread.
class HostoraFirstRun : public FirstRunStep {
 public:
  explicit HostoraFirstRun(std::function<void(bool goOn)> done);

 private:
  void introTutorialDone(HostoraAccountWindowDriver &window);

  std::shared_ptr<HostoraLoginHandler> mHandler;
  std::function<void(bool goOn)> mDone;
};

}  // namespace vesk
