#include <gtest/gtest.h>

#include "capturekit/FFmpegLibrary.h"
#include "support/SharedLibraryChecks.h"

namespace vesk {
namespace {

TEST(FFmpegLibrary, LoadsTheLibrariesOfItsHeaders) {
  const auto loaded = FFmpegLibrary::load();
  ASSERT_TRUE(loaded.has_value()) << loaded.error().text.toStdString();
  EXPECT_GE(ffmpeg().avformat_version(), unsigned(AV_VERSION_INT(LIBAVFORMAT_VERSION_MAJOR, 0, 0)));
  EXPECT_EQ(FFmpegLibrary::sonames()[FFmpegLibrary::LibAVCodec],
            "libavcodec.so." + QByteArray::number(LIBAVCODEC_VERSION_MAJOR));
}

TEST(FFmpegLibrary, MissingLibrariesAndFunctionsAreTypedErrors) {
  const auto real = FFmpegLibrary::sonames();
  const auto errors = test::openWithReplacedFiles<FFmpegLibrary>(
      {
          {FFmpegLibrary::LibAVUtil, "libvesk-missing-avutil.so.57",
           "libvesk-missing-avutil.so.57"},
          {FFmpegLibrary::LibAVFormat, "libvesk-missing-avformat.so.59",
           "libvesk-missing-avformat.so.59"},
          // A library that loads but lacks the functions looked up in it.
          {FFmpegLibrary::LibAVFormat, real[FFmpegLibrary::LibAVUtil], "av_find_best_stream"},
          {FFmpegLibrary::LibSWScale, real[FFmpegLibrary::LibSWResample], "sws_freeContext"},
      },
      QStringLiteral("FFmpeg could not be loaded: "));
  for (const FFmpegLoadError &error : errors)
    EXPECT_EQ(error.kind, FFmpegLoadError::Kind::NotLoaded);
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
      EXPECT_TRUE(checked.error().text.startsWith(QStringLiteral("FFmpeg could not be loaded: ")))
          << checked.error().text.toStdString();
      EXPECT_TRUE(checked.error().text.contains(QLatin1String("5.1 or newer")))
          << checked.error().text.toStdString();
    }
  }
}

}  // namespace
}  // namespace vesk
