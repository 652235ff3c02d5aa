#pragma once

#include <gtest/gtest.h>

#include <functional>

namespace vesk::test {

// Called by the child at the point where it must die; never returns.
using KillPoint = std::function<void()>;

// What a kill -9 (or a crash, or a lost X server) leaves behind: runs `child` in a forked child of
// this test program and ends it with SIGKILL once it calls its kill point, with everything it holds
// still open; the test then checks what is left on disk. The child never returns to the test.
// Fails when the child could not be made, ended before its kill point, or did not reach it within
// `timeoutMs` (scaled like every wait).
::testing::AssertionResult forkAndKillNine(
    const std::function<void(const KillPoint &killHere)> &child, int timeoutMs = 60000);

}  // namespace vesk::test
