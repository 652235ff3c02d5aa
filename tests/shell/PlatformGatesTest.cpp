#include <gtest/gtest.h>

#include "shell/PlatformGates.h"

namespace vesk {
namespace {

TEST(PlatformGates, AToolkitBelowTheMinimumEndsStartUp) {
  struct Case {
    const char *qt;
    bool passes;
  };
  const Case cases[] = {
      {"6.4.2", true}, {"6.4", true}, {"6.10.0", true}, {"6.3.9", false}, {"5.15.2", false},
  };
  for (const Case &c : cases) {
    const auto alert = platformGateAlert({c.qt});
    EXPECT_EQ(!alert.has_value(), c.passes) << c.qt;
    if (alert) {
      EXPECT_EQ(alert->title, " ") << c.qt;
    }
  }
  EXPECT_FALSE(platformGateAlert(runningPlatformVersions()).has_value());
}

}  // namespace
}  // namespace vesk
