#include <gtest/gtest.h>

#include "capturekit/FFmpegLibrary.h"

#include <thread>
#include <vector>

namespace vesk {
namespace {

TEST(FFmpegLibrary, LoadsOnceWithEveryFunctionResolved) {
  // Callers on several threads at once all get the one table.
  std::vector<const FFmpegLibrary *> seen(4);
  {
    std::vector<std::jthread> threads;
    for (auto &slot : seen)
      threads.emplace_back([&slot] {
        if (auto loaded = loadFFmpeg()) slot = *loaded;
      });
  }
  const auto loaded = loadFFmpeg();
  ASSERT_TRUE(loaded.has_value()) << loaded.error().text.toStdString();
  for (const FFmpegLibrary *table : seen) EXPECT_EQ(table, *loaded);
  EXPECT_EQ(&ffmpeg(), *loaded);
#define VESK_EXPECT_RESOLVED(library, name) EXPECT_NE(ffmpeg().name, nullptr) << #name;
  VESK_FFMPEG_FUNCTIONS(VESK_EXPECT_RESOLVED)
#undef VESK_EXPECT_RESOLVED
  EXPECT_GE(ffmpeg().avformat_version(), unsigned(AV_VERSION_INT(LIBAVFORMAT_VERSION_MAJOR, 0, 0)));
  EXPECT_EQ(FFmpegLibrary::sonames()[FFmpegLibrary::LibAVCodec],
            "libavcodec.so." + QByteArray::number(LIBAVCODEC_VERSION_MAJOR));
}

TEST(FFmpegLibrary, MissingLibrariesAndFunctionsAreTypedErrors) {
  const FFmpegLibrary::Names real = FFmpegLibrary::sonames();
  struct Case {
    FFmpegLibrary::Library replaced;
    QByteArray by;
    const char *inText;  // what the dynamic loader's message names
  };
  const Case cases[] = {
      {FFmpegLibrary::LibAVUtil, "libvesk-missing-avutil.so.57", "libvesk-missing-avutil.so.57"},
      {FFmpegLibrary::LibAVFormat, "libvesk-missing-avformat.so.59",
       "libvesk-missing-avformat.so.59"},
      // A library that loads but lacks the functions looked up in it.
      {FFmpegLibrary::LibAVFormat, real[FFmpegLibrary::LibAVUtil], "av_find_best_stream"},
      {FFmpegLibrary::LibSWScale, real[FFmpegLibrary::LibSWResample], "sws_freeContext"},
  };
  for (const Case &c : cases) {
    FFmpegLibrary::Names names = real;
    names[c.replaced] = c.by;
    const auto opened = FFmpegLibrary::open(names);
    ASSERT_FALSE(opened.has_value()) << c.by.constData();
    EXPECT_EQ(opened.error().kind, FFmpegLoadError::Kind::NotLoaded);
    EXPECT_TRUE(opened.error().text.startsWith(QStringLiteral("FFmpeg could not be loaded: ")))
        << opened.error().text.toStdString();
    EXPECT_TRUE(opened.error().text.contains(QLatin1String(c.inText)))
        << opened.error().text.toStdString();
  }
  // The real names open a second, independent table.
  const auto again = FFmpegLibrary::open(real);
  ASSERT_TRUE(again.has_value()) << again.error().text.toStdString();
  EXPECT_NE(again->get()->av_frame_alloc, nullptr);
}

TEST(FFmpegLibrary, LibrariesOlderThanFFmpeg51AreRefused) {
  struct Case {
    unsigned version;
    bool accepted;
  };
  const Case cases[] = {
      {AV_VERSION_INT(59, 27, 100), true},  {AV_VERSION_INT(59, 27, 0), true},
      {AV_VERSION_INT(60, 3, 100), true},   {AV_VERSION_INT(59, 16, 100), false},
      {AV_VERSION_INT(58, 76, 100), false},
  };
  for (const Case &c : cases) {
    const auto checked = FFmpegLibrary::checkVersion(c.version);
    EXPECT_EQ(checked.has_value(), c.accepted) << c.version;
    if (!checked) {
      EXPECT_EQ(checked.error().kind, FFmpegLoadError::Kind::TooOld);
      EXPECT_TRUE(checked.error().text.contains(QLatin1String("5.1 or newer")))
          << checked.error().text.toStdString();
    }
  }
}

}  // namespace
}  // namespace vesk
