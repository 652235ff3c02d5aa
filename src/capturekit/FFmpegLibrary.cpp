#include "capturekit/FFmpegLibrary.h"

#include "log/HVLog.h"

namespace vesk {
namespace {

constexpr unsigned kMinimumAvformat = AV_VERSION_INT(59, 27, 0);

}  // namespace

std::array<QByteArray, FFmpegLibrary::LibraryCount> FFmpegLibrary::sonames() {
  const auto soname = [](const char *name, int major) {
    return QByteArray("lib") + name + ".so." + QByteArray::number(major);
  };
  return {soname("avutil", LIBAVUTIL_VERSION_MAJOR),
          soname("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
          soname("swscale", LIBSWSCALE_VERSION_MAJOR), soname("avcodec", LIBAVCODEC_VERSION_MAJOR),
          soname("avformat", LIBAVFORMAT_VERSION_MAJOR)};
}

std::expected<void, FFmpegLoadError> FFmpegLibrary::checkVersion(unsigned avformatVersion) {
  if (avformatVersion >= kMinimumAvformat) return {};
  auto tooOld =
      failure(QStringLiteral("version 5.1 or newer is required (libavformat %1.%2.%3 found)")
                  .arg(AV_VERSION_MAJOR(avformatVersion))
                  .arg(AV_VERSION_MINOR(avformatVersion))
                  .arg(AV_VERSION_MICRO(avformatVersion)));
  tooOld.error().kind = FFmpegLoadError::Kind::TooOld;
  return tooOld;
}

FFmpegLibrary::Opened FFmpegLibrary::start() {
  auto library = open(sonames());
  if (!library) return library;
  const unsigned version = (*library)->avformat_version();
  if (auto recent = checkVersion(version); !recent) return std::unexpected(recent.error());
  HVLogWithPrefix(LogCategory::Normal, "Loaded FFmpeg, libavformat version %u.%u.%u",
                  AV_VERSION_MAJOR(version), AV_VERSION_MINOR(version), AV_VERSION_MICRO(version));
  return library;
}

}  // namespace vesk
