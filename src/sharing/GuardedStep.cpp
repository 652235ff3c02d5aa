/*
 * Runs a step inside a catch-all, so any exception is logged under the step's name and then
 * swallowed.
 */
#include "sharing/GuardedStep.h"

#include <exception>

#include "log/HVLog.h"

namespace vesk {

void runGuardedStep(const char *what, const std::function<void()> &step) {
  try {
    step();
  } catch (const std::exception &e) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "%s threw: %s", what, e.what());
  } catch (...) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "%s threw an unknown exception",
                    what);
  }
}

}  // namespace vesk
