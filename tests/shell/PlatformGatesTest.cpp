/*
 * Tests the two start-up gates. Each returns an alert when the running Qt toolkit or the loaded
 * FFmpeg libraries fall below a minimum, and an empty optional when start-up may go on.
 */
#include <gtest/gtest.h>

#include "capturekit/FFmpegLibrary.h"
#include "shell/PlatformGates.h"
#include "support/TableRows.h"

namespace vesk {
namespace {

// The case "6.10.0" passing means versions are compared by number, not as text. "6.4" passes
// without a patch number, and 6.3.9 or older fails.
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
      // A failing alert's title is a single space.
      EXPECT_EQ(alert->title, " ") << c.qt;
    }
  }
  // The versions this test runs on must pass.
  EXPECT_FALSE(platformGateAlert(runningPlatformVersions()).has_value());
}

// Both failure kinds give the same fixed title and message; the error's own text is not shown.
TEST(PlatformGates, MissingOrOldMovieLibrariesEndTheProgram) {
  const FFmpegLoadError::Kind kinds[] = {FFmpegLoadError::Kind::NotLoaded,
                                         FFmpegLoadError::Kind::TooOld};
  test::forEachRow(kinds, [&](const auto kind) {
    const auto alert =
        movieLibraryGateAlert(std::unexpected(FFmpegLoadError{kind, "FFmpeg could not be loaded"}));
    ASSERT_TRUE(alert.has_value());
    EXPECT_EQ(alert->title, "FFmpeg Version 5.1 is required");
    EXPECT_EQ(alert->message,
              "This product requires version 5.1 or newer of FFmpeg.  Please update your system.");
  });
  // Loads the libraries for real, so this check depends on the machine's installed copy.
  EXPECT_FALSE(movieLibraryGateAlert(FFmpegLibrary::load()).has_value())
      << "this machine's FFmpeg passes";
}

}  // namespace
}  // namespace vesk
