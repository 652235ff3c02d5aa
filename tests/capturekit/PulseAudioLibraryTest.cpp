#include <gtest/gtest.h>

#include "capturekit/PulseAudioLibrary.h"

#include <thread>
#include <vector>

namespace vesk {
namespace {

TEST(PulseAudioLibrary, LoadsOnceWithEveryFunctionResolved) {
  // Callers on several threads at once all get the one table.
  std::vector<const PulseAudioLibrary *> seen(4);
  {
    std::vector<std::jthread> threads;
    for (auto &slot : seen)
      threads.emplace_back([&slot] {
        if (auto loaded = loadPulseAudio()) slot = *loaded;
      });
  }
  const auto loaded = loadPulseAudio();
  ASSERT_TRUE(loaded.has_value()) << loaded.error().text.toStdString();
  for (const PulseAudioLibrary *table : seen) EXPECT_EQ(table, *loaded);
  EXPECT_EQ(&pulseAudio(), *loaded);
#define VESK_EXPECT_RESOLVED(library, name) EXPECT_NE(pulseAudio().name, nullptr) << #name;
  VESK_PULSEAUDIO_FUNCTIONS(VESK_EXPECT_RESOLVED)
#undef VESK_EXPECT_RESOLVED
  EXPECT_STREQ(pulseAudio().pa_strerror(PA_ERR_CONNECTIONREFUSED), "Connection refused");
}

TEST(PulseAudioLibrary, MissingLibrariesAndFunctionsAreTypedErrors) {
  const PulseAudioLibrary::Names real = PulseAudioLibrary::sonames();
  struct Case {
    PulseAudioLibrary::Library replaced;
    QByteArray by;
    const char *inText;  // what the dynamic loader's message names
  };
  const Case cases[] = {
      {PulseAudioLibrary::LibPulse, "libvesk-missing-pulse.so.0", "libvesk-missing-pulse.so.0"},
      {PulseAudioLibrary::LibPulseSimple, "libvesk-missing-pulse-simple.so.0",
       "libvesk-missing-pulse-simple.so.0"},
      // Libraries that load but lack the functions looked up in them.
      {PulseAudioLibrary::LibPulse, "libz.so.1", "pa_"},
      {PulseAudioLibrary::LibPulseSimple, real[PulseAudioLibrary::LibPulse], "pa_simple_"},
  };
  for (const Case &c : cases) {
    PulseAudioLibrary::Names names = real;
    names[c.replaced] = c.by;
    const auto opened = PulseAudioLibrary::open(names);
    ASSERT_FALSE(opened.has_value()) << c.by.constData();
    EXPECT_TRUE(opened.error().text.startsWith(QStringLiteral("PulseAudio could not be loaded: ")))
        << opened.error().text.toStdString();
    EXPECT_TRUE(opened.error().text.contains(QLatin1String(c.inText)))
        << opened.error().text.toStdString();
  }
  const auto again = PulseAudioLibrary::open(real);
  ASSERT_TRUE(again.has_value()) << again.error().text.toStdString();
  EXPECT_NE(again->get()->pa_simple_new, nullptr);
}

}  // namespace
}  // namespace vesk
