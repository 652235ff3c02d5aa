/*
 * Loads FFmpeg's five libraries by soname, refuses a libavformat older than 59.27 and sends
 * FFmpeg's log messages to the program's log. start() opens the table, checks the version and then
 * stores the line formatter in an atomic before installing the callback, so the callback never
 * sees a null formatter. Log pieces are gathered per thread until a newline ends the line.
 */
#include "capturekit/FFmpegLibrary.h"

#include "log/HVLog.h"

#include <atomic>
#include <string>

namespace vesk {
namespace {

constexpr unsigned kMinimumAvformat = AV_VERSION_INT(59, 27, 0);

using FormatLine = decltype(&av_log_format_line2);
// Set once in start() before the callback is installed; atomic because FFmpeg calls the callback
// from its own threads.
std::atomic<FormatLine> gFormatLine = nullptr;

// FFmpeg's log callback, on whichever thread FFmpeg reports from. A message may come in pieces;
// each thread gathers its own until the line ends.
void logFFmpegMessage(void *context, int level, const char *format, va_list arguments) {
  // FFmpeg levels grow as severity falls, so verbose, debug and trace messages are dropped here.
  if (level > AV_LOG_INFO) return;
  const FormatLine formatLine = gFormatLine.load();
  thread_local std::string pending;
  // Carried between pieces so av_log_format_line2 adds the context prefix only at the start of a
  // line.
  thread_local int printPrefix = 1;
  char piece[1024];
  // A piece longer than the buffer is cut to fit by the formatter.
  formatLine(context, level, format, arguments, piece, sizeof piece, &printPrefix);
  pending += piece;
  // No newline yet: the line goes on in a later call.
  if (pending.empty() || pending.back() != '\n') return;
  pending.pop_back();
  // A bare newline logs nothing.
  if (!pending.empty())
    HVLogWithPrefix(FFmpegLibrary::logCategoryFor(level), "FFmpeg: %s", pending.c_str());
  pending.clear();
}

}  // namespace

std::uint32_t FFmpegLibrary::logCategoryFor(int level) {
  if (level <= AV_LOG_ERROR) return LogCategory::Error;
  if (level <= AV_LOG_WARNING) return LogCategory::Normal;
  return LogCategory::Verbose;
}

std::array<QByteArray, FFmpegLibrary::LibraryCount> FFmpegLibrary::sonames() {
  const auto soname = [](const char *name, int major) {
    return QByteArray("lib") + name + ".so." + QByteArray::number(major);
  };
  // For example, "avutil" with major version 57 gives "libavutil.so.57".
  return {soname("avutil", LIBAVUTIL_VERSION_MAJOR),
          soname("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
          soname("swscale", LIBSWSCALE_VERSION_MAJOR), soname("avcodec", LIBAVCODEC_VERSION_MAJOR),
          soname("avformat", LIBAVFORMAT_VERSION_MAJOR)};
}

std::expected<void, FFmpegLoadError> FFmpegLibrary::checkVersion(unsigned avformatVersion) {
  // AV_VERSION_INT packs major, minor and micro into one integer, so a plain comparison orders
  // versions: 59.16.100 is below 59.27.0.
  if (avformatVersion >= kMinimumAvformat) return {};
  auto tooOld =
      failure(QStringLiteral("version 5.1 or newer is required (libavformat %1.%2.%3 found)")
                  .arg(AV_VERSION_MAJOR(avformatVersion))
                  .arg(AV_VERSION_MINOR(avformatVersion))
                  .arg(AV_VERSION_MICRO(avformatVersion)));
  // Marked TooOld so callers can tell an old FFmpeg from a missing one.
  tooOld.error().kind = FFmpegLoadError::Kind::TooOld;
  return tooOld;
}

FFmpegLibrary::Opened FFmpegLibrary::start() {
  auto library = open(sonames());
  if (!library) return library;
  const unsigned version = (*library)->avformat_version();
  if (auto recent = checkVersion(version); !recent) return std::unexpected(recent.error());
  // Not the terminal: a recording's encoder statistics would fill it after every MPEG-4 movie.
  gFormatLine = (*library)->av_log_format_line2;
  (*library)->av_log_set_callback(&logFFmpegMessage);
  HVLogWithPrefix(LogCategory::Normal, "Loaded FFmpeg, libavformat version %u.%u.%u",
                  AV_VERSION_MAJOR(version), AV_VERSION_MINOR(version), AV_VERSION_MICRO(version));
  return library;
}

}  // namespace vesk
