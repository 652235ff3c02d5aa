#pragma once

#include <functional>

namespace vesk {

// Runs one step of a destination (its share, its delete, the look-up or removal of its copies):
// an exception out of it is logged as `what`'s and goes no further, so the caller can still report
// the outcome the step did not. Any thread.
void runGuardedStep(const char *what, const std::function<void()> &step);

}  // namespace vesk
