/*
 * Decides whether an ending test runs here or in its rerun child, and begins the ending for the
 * guard object.
 */
#include "support/ProgramEnding.h"

#include <gtest/gtest.h>

#include "platform/MainThread.h"
#include "support/ChildProcess.h"

namespace vesk::test {

bool endingTestRanInChild() {
  if (isChildRun()) return false;
  EXPECT_EQ(runCurrentTestInChild({}, {}), 0);
  return true;
}

EndingBegun::EndingBegun() { MainThread::beginEnding(); }

}  // namespace vesk::test
