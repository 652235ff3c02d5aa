/*
 * Tests the system reachability checker against loopback and unresolvable names. It also tests the
 * replaceable shared checker that isConnected and isConnectedWithURL consult. The fixture installs
 * a fake that records every host it is asked about and answers from a list. Afterwards it restores
 * the system checker and the saved default host name, so later tests see the usual state.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <mutex>

#include "sharing/ReachabilityChecker.h"
#include "sharing/SystemReachabilityChecker.h"
#include "support/SanitizerSkips.h"

namespace vesk {
namespace {

TEST(SystemReachabilityCheckerTest, LoopbackIsReachableAndNoNameIsNot) {
  // Skipped under ThreadSanitizer, since these checks do real system name lookups.
  if (test::kThreadSanitizer) GTEST_SKIP() << test::kNoSystemNameLookup;
  // The timeout bounds each lookup, so the unresolvable name below cannot stall the test for long.
  SystemReachabilityChecker checker(std::chrono::milliseconds(3000));
  EXPECT_TRUE(checker.isReachable("localhost"));
  EXPECT_TRUE(checker.isReachable("127.0.0.1"));
  // An empty host name is never reachable.
  EXPECT_FALSE(checker.isReachable(""));
  // ".invalid" never resolves; whether the lookup fails or times out, the answer is no.
  EXPECT_FALSE(checker.isReachable("vesk-reachability-test.invalid"));
}

// The lock serializes calls, so asked records each host once, in call order, even when the calls
// come from several threads.
class FakeChecker : public ReachabilityChecker {
 public:
  bool isReachable(const QString &hostName) override {
    std::lock_guard lock(mutex);
    asked.append(hostName);
    return reachable.contains(hostName);
  }
  std::mutex mutex;
  QStringList asked;
  QStringList reachable;
};

class ReachabilityInjectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved because the tests change the default host name, and TearDown puts it back.
    mSavedHost = ReachabilityChecker::defaultHostName();
    ReachabilityChecker::setShared(fake);
  }
  void TearDown() override {
    // Passing nullptr makes shared() hand out a SystemReachabilityChecker again, as the second
    // test checks.
    ReachabilityChecker::setShared(nullptr);
    ReachabilityChecker::setDefaultHostName(mSavedHost);
  }
  std::shared_ptr<FakeChecker> fake = std::make_shared<FakeChecker>();
  QString mSavedHost;
};

// isConnected asks about the default host name each time, without caching. The two calls therefore
// log that host twice before the explicit host is logged.
TEST_F(ReachabilityInjectionTest, IsConnectedAsksTheInjectedCheckerForTheHostingHost) {
  ReachabilityChecker::setDefaultHostName("hosting.example.test");
  EXPECT_FALSE(isConnected());
  fake->reachable = {"hosting.example.test"};
  EXPECT_TRUE(isConnected());
  EXPECT_FALSE(isConnectedWithURL("other.example.test"));
  EXPECT_EQ(fake->asked,
            QStringList({"hosting.example.test", "hosting.example.test", "other.example.test"}));
}

TEST_F(ReachabilityInjectionTest, ClearingTheCheckerRestoresTheSystemOne) {
  if (test::kThreadSanitizer) GTEST_SKIP() << test::kNoSystemNameLookup;
  ReachabilityChecker::setShared(nullptr);
  // After clearing, shared() is a SystemReachabilityChecker, and the fake that was installed
  // earlier is never asked.
  EXPECT_NE(dynamic_cast<SystemReachabilityChecker *>(ReachabilityChecker::shared().get()),
            nullptr);
  EXPECT_TRUE(isConnectedWithURL("localhost"));
  EXPECT_TRUE(fake->asked.isEmpty());
}

}  // namespace
}  // namespace vesk
