// The test support's own promise: a sanitizer report in a program a test starts fails that test,
// whatever the test does with the program's output and exit code.
#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "support/ChildSanitizerReports.h"

namespace vesk {
namespace {

TEST(ChildSanitizerReports, AFaultInAChildIsReportedToTheTestThatStartedIt) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "only a build with AddressSanitizer reports faults";
#else
  if (test::isChildRun()) {
    // The fault: a read of freed memory.
    auto *freed = new char[16]();
    delete[] freed;
    const char seen = *static_cast<volatile char *>(freed);
    EXPECT_EQ(seen, 0);
    return;
  }
  EXPECT_NE(test::runCurrentTestInChild({}, {}), 0);
  const QStringList reports = test::takeChildSanitizerReports();
  ASSERT_EQ(reports.size(), 1);
  EXPECT_TRUE(reports.first().contains("heap-use-after-free")) << reports.first().toStdString();
  EXPECT_TRUE(reports.first().contains("ChildSanitizerReportsTest.cpp"))
      << "the report names where the fault is";
#endif
}

}  // namespace
}  // namespace vesk
