/*
 * Provides a share handler for tests. Its share and delete overrides count each call and then run
 * a step the test supplies. Each step receives the handler itself, so it can report completion
 * through the base class or inspect shareStopToken. succeed and deleteSucceeds are ready-made
 * steps that report success at once.
 */
#pragma once

#include <atomic>
#include <functional>

#include "sharing/ShareHandlerBase.h"

namespace vesk::test {

// A destination whose share and delete do what the test says, counting the calls.
class ScriptedShareHandler : public ShareHandlerBase {
 public:
  using Step =
      std::function<void(ScriptedShareHandler &, const CaptureInfo::Ptr &, const Profile::Ptr &)>;

  // Either step may be empty, in which case the call is only counted.
  ScriptedShareHandler(Step shareStep, Step deleteStep)
      : mShareStep(std::move(shareStep)), mDeleteStep(std::move(deleteStep)) {}

  using ShareHandlerBase::shareStopToken;

  // Atomic, so the test thread can read the counts while share or delete runs on another thread.
  std::atomic<int> shareCalls = 0;
  std::atomic<int> deleteCalls = 0;

 protected:
  void share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override {
    // Counted before the step runs, so a step that reports completion already sees its own call
    // counted.
    ++shareCalls;
    if (mShareStep) mShareStep(*this, capture, profile);
  }
  void deleteWithProfile(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override {
    ++deleteCalls;
    if (mDeleteStep) mDeleteStep(*this, capture, profile);
  }

 private:
  Step mShareStep;
  Step mDeleteStep;
};

// A step that reports success at once.
inline ScriptedShareHandler::Step succeed() {
  return [](ScriptedShareHandler &handler, const CaptureInfo::Ptr &capture,
            const Profile::Ptr &profile) { handler.shareCompletedSuccessfully(capture, profile); };
}

// The delete counterpart of succeed: it reports a successful delete at once.
inline ScriptedShareHandler::Step deleteSucceeds() {
  return [](ScriptedShareHandler &handler, const CaptureInfo::Ptr &capture,
            const Profile::Ptr &profile) { handler.deleteCompletedSuccessfully(capture, profile); };
}

}  // namespace vesk::test
