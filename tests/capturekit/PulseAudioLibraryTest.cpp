/*
 * Checks that PulseAudioLibrary::load finds the PulseAudio libraries and their functions, and that
 * a library file that is absent, or one that loads without the looked-up functions, comes back as
 * an error.
 */
#include <gtest/gtest.h>

#include "capturekit/PulseAudioLibrary.h"
#include "support/SharedLibraryChecks.h"

namespace vesk {
namespace {

TEST(PulseAudioLibrary, LoadsTheLibrariesItIsBuiltAgainst) {
  const auto loaded = PulseAudioLibrary::load();
  ASSERT_TRUE(loaded.has_value()) << loaded.error().text.toStdString();
  // The call goes through the loaded function table, so the known text for this error code shows
  // the functions really resolved.
  EXPECT_STREQ(pulseAudio().pa_strerror(PA_ERR_CONNECTIONREFUSED), "Connection refused");
}

TEST(PulseAudioLibrary, MissingLibrariesAndFunctionsAreTypedErrors) {
  // The real sonames let one row load libpulse in place of libpulse-simple, a library that has no
  // pa_simple_ functions.
  const auto real = PulseAudioLibrary::sonames();
  test::openWithReplacedFiles<PulseAudioLibrary>(
      {
          {PulseAudioLibrary::LibPulse, "libvesk-missing-pulse.so.0", "libvesk-missing-pulse.so.0"},
          {PulseAudioLibrary::LibPulseSimple, "libvesk-missing-pulse-simple.so.0",
           "libvesk-missing-pulse-simple.so.0"},
          // Libraries that load but lack the functions looked up in them.
          {PulseAudioLibrary::LibPulse, "libz.so.1", "pa_"},
          {PulseAudioLibrary::LibPulseSimple, real[PulseAudioLibrary::LibPulse], "pa_simple_"},
      },
      QStringLiteral("PulseAudio could not be loaded: "));
}

}  // namespace
}  // namespace vesk
