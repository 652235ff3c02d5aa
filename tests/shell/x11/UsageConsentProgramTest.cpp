// The usage-statistics consent of the built program: asked at a start while unanswered, stored
// as an integer, never asked again once answered.
#include <gtest/gtest.h>

#include <QFile>

#include "support/Wait.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::waitFor;

class UsageConsentProgram : public vesk::test::VeskDriver {};

TEST_F(UsageConsentProgram, AStartAsksWhileUnansweredAndStoresTheInteger) {
  ASSERT_TRUE(openDisplay());
  seedUsageConsent = false;
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"wait", "Send anonymous usage data"}), 0);
  // Unticked by the user, then confirmed.
  ASSERT_EQ(atspi({"press", "Send anonymous usage data"}), 0);
  ASSERT_EQ(atspi({"press", "Continue"}), 0);
  ASSERT_TRUE(waitFor([&] { return prefs().contains("UserAllowsSendingStats"); }));
  const QVariant stored = prefs().value("UserAllowsSendingStats");
  EXPECT_EQ(stored.typeId(), QMetaType::LongLong);
  EXPECT_EQ(stored.toLongLong(), 0);
  // The sender's configuration is written just after the preferences.
  EXPECT_TRUE(waitFor(
      [&] { return QFile::exists(home.filePath("state/vesk/logs/VeskSenderConfiguration.plist")); }));
  stopVesk();

  // Answered: the next start asks nothing.
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(atspi({"gone", "Send anonymous usage data"}), 0);
  EXPECT_EQ(windowFrame("Usage Reporting"), QRect());
}

}  // namespace
