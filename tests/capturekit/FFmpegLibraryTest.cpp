/*
 * Tests FFmpeg's runtime loading and how its output is routed. The loader must open libraries
 * whose major versions match the headers this test was built against. A missing library or missing
 * function must come back as a NotLoaded error, and too old a version as TooOld. FFmpeg's log
 * levels must map to the program's log categories. The last test points file descriptor 2 at a
 * temporary file for the length of an H.264 recording, then restores it, and checks the encoder's
 * report in both places.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "SyntheticFrames.h"
#include "capturekit/FFmpegLibrary.h"
#include "capturekit/RealTimeQTCapture.h"
#include "log/HVLog.h"
#include "log/LogSetup.h"
#include "platform/FileUtilities.h"
#include "platform/Paths.h"
#include "support/SharedLibraryChecks.h"
#include "support/TempHome.h"

namespace vesk {
namespace {

TEST(FFmpegLibrary, LoadsTheLibrariesOfItsHeaders) {
  const auto loaded = FFmpegLibrary::load();
  ASSERT_TRUE(loaded.has_value()) << loaded.error().text.toStdString();
  // AV_VERSION_INT packs major, minor and micro into one number, so with minor and micro at 0 any
  // release of the header's major version passes.
  EXPECT_GE(ffmpeg().avformat_version(), unsigned(AV_VERSION_INT(LIBAVFORMAT_VERSION_MAJOR, 0, 0)));
  // The soname is built from the header's major version, so major 59 gives libavcodec.so.59.
  EXPECT_EQ(FFmpegLibrary::sonames()[FFmpegLibrary::LibAVCodec],
            "libavcodec.so." + QByteArray::number(LIBAVCODEC_VERSION_MAJOR));
}

TEST(FFmpegLibrary, MissingLibrariesAndFunctionsAreTypedErrors) {
  const auto real = FFmpegLibrary::sonames();
  // The last two entries point a slot at a real FFmpeg library of another kind: the file opens,
  // but the named function lookup fails.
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
  // A missing file and a missing function are both reported as NotLoaded.
  for (const FFmpegLoadError &error : errors)
    EXPECT_EQ(error.kind, FFmpegLoadError::Kind::NotLoaded);
}

TEST(FFmpegLibrary, LibrariesOlderThanFFmpeg51AreRefused) {
  struct Case {
    unsigned version;
    bool accepted;
  };
  // The values bracket the threshold: 59.27 passes with micro 100 or 0, a newer major passes, and
  // 59.16.100 and 58.76.100 are refused.
  const Case cases[] = {
      {AV_VERSION_INT(59, 27, 100), true},  {AV_VERSION_INT(59, 27, 0), true},
      {AV_VERSION_INT(60, 3, 100), true},   {AV_VERSION_INT(59, 16, 100), false},
      {AV_VERSION_INT(58, 76, 100), false},
  };
  for (const Case &c : cases) {
    const auto checked = FFmpegLibrary::checkVersion(c.version);
    // The packed integer is printed so that a failing case can be told apart.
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

TEST(FFmpegLibrary, MessageLevelsMapToLogCategories) {
  // Both panic and error map to Error, while a warning is only Normal.
  for (const auto &[level, category] :
       {std::pair{AV_LOG_PANIC, LogCategory::Error}, std::pair{AV_LOG_ERROR, LogCategory::Error},
        std::pair{AV_LOG_WARNING, LogCategory::Normal}, std::pair{AV_LOG_INFO, LogCategory::Verbose}})
    EXPECT_EQ(FFmpegLibrary::logCategoryFor(level), category) << level;
}

// An H.264 movie, as an MPEG-4 recording writes it: x264's report goes to the program's log (with
// verbose lines on), and nothing of it reaches the terminal.
TEST(FFmpegLibrary, EncodersReportToTheLogNotTheTerminal) {
  test::TempHome home;
  // Verbose lines must be on, because the check at the end looks for the " V " marker.
  LogSetup::configure({.verbose = true});
  ASSERT_TRUE(FFmpegLibrary::load().has_value());
  QTemporaryDir dir;
  const QString terminal = dir.filePath("stderr.txt");
  // This keeps the real stderr so it can be restored; without it, later test output would go into
  // the temporary file.
  const int saved = ::dup(STDERR_FILENO);
  {
    // The opened descriptor is only needed until dup2 has duplicated it onto fd 2, so it lives in
    // this scope alone.
    const FileDescriptor captured(::open(QFile::encodeName(terminal).constData(),
                                                        O_WRONLY | O_CREAT | O_TRUNC, 0600));
    // If this assertion fails, the test ends before stderr has been redirected.
    ASSERT_TRUE(captured.isValid());
    ::dup2(captured.get(), STDERR_FILENO);
  }
  {
    // The writer lives in its own scope, so anything the encoder prints while being torn down also
    // lands in the redirected stderr.
    RealTimeQTCapture writer(dir.filePath("m.mov").toStdString(), 160, 120, QTCodec::H264, 768, 10,
                             HVNPixelFormat::BGRA);
    writer.prepare({{160, 120, HVNPixelFormat::BGRA, 4}, 10.0}, std::nullopt);
    for (int slot = 0; slot < 10; ++slot) {
      auto frame = test::movingScene(160, 120, slot);
      frame->setFrameSlot(slot, 1);
      writer.videoEvent(nullptr, *frame);
    }
    EXPECT_TRUE(writer.finish(FinishMode::Keep).has_value());
  }
  // Buffered stdio output must reach the file before fd 2 is switched back.
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);

  QFile printed(terminal);
  ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
  const QByteArray onTerminal = printed.readAll();
  EXPECT_FALSE(onTerminal.contains("x264")) << onTerminal.constData();
  QFile log(Paths::logsDir() + "/Vesk.log");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray logged = log.readAll();
  // The log line carries the verbose marker, an FFmpeg prefix, and then the encoder's own context
  // tag.
  EXPECT_TRUE(logged.contains(" V FFmpeg: [libx264 @ ")) << logged.constData();
}

}  // namespace
}  // namespace vesk
