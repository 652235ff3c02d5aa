#include <gtest/gtest.h>

extern "C" {
#include <libavutil/version.h>
}

#include "shell/PlatformGates.h"

namespace vesk {
namespace {

TEST(PlatformGates, VersionsBelowTheMinimumsEndStartUp) {
  struct Case {
    const char *qt;
    unsigned ffmpeg;
    bool passes;
    const char *title;
  };
  const Case cases[] = {
      {"6.4.2", AV_VERSION_INT(59, 27, 100), true, ""},
      {"6.4", AV_VERSION_INT(60, 3, 100), true, ""},
      {"6.10.0", AV_VERSION_INT(59, 27, 0), true, ""},
      {"6.3.9", AV_VERSION_INT(59, 27, 100), false, " "},
      {"5.15.2", AV_VERSION_INT(58, 0, 0), false, " "},   // the toolkit is checked first
      {"6.4.2", AV_VERSION_INT(59, 16, 100), false, "FFmpeg Version 5.1 is required"},
  };
  for (const Case &c : cases) {
    const auto alert = platformGateAlert({c.qt, c.ffmpeg});
    EXPECT_EQ(!alert.has_value(), c.passes) << c.qt;
    if (alert) {
      EXPECT_EQ(alert->title, c.title) << c.qt;
    }
  }
  EXPECT_FALSE(platformGateAlert(runningPlatformVersions()).has_value());
}

}  // namespace
}  // namespace vesk
