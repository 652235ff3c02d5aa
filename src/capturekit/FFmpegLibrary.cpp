#include "capturekit/FFmpegLibrary.h"

#include "log/HVLog.h"

#include <QtGlobal>

namespace vesk {
namespace {

constexpr unsigned kMinimumAvformat = AV_VERSION_INT(59, 27, 0);

std::unexpected<FFmpegLoadError> notLoaded(FFmpegLoadError::Kind kind, const QString &why) {
  return std::unexpected(
      FFmpegLoadError{kind, QStringLiteral("FFmpeg could not be loaded: %1").arg(why)});
}

}  // namespace

FFmpegLibrary::Names FFmpegLibrary::sonames() {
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
  return notLoaded(FFmpegLoadError::Kind::TooOld,
                   QStringLiteral("version 5.1 or newer is required (libavformat %1.%2.%3 found)")
                       .arg(AV_VERSION_MAJOR(avformatVersion))
                       .arg(AV_VERSION_MINOR(avformatVersion))
                       .arg(AV_VERSION_MICRO(avformatVersion)));
}

std::expected<std::unique_ptr<const FFmpegLibrary>, FFmpegLoadError> FFmpegLibrary::open(
    const Names &names) {
  auto opened = SharedLibraries::open(names);
  if (!opened) return notLoaded(FFmpegLoadError::Kind::NotLoaded, opened.error().text);
  std::unique_ptr<FFmpegLibrary> library(new FFmpegLibrary(std::move(*opened)));
#define VESK_FFMPEG_RESOLVE(lib, name)                                             \
  if (auto found = library->mLibraries.resolve(lib, #name, library->name); !found) \
    return notLoaded(FFmpegLoadError::Kind::NotLoaded, found.error().text);
  VESK_FFMPEG_FUNCTIONS(VESK_FFMPEG_RESOLVE)
#undef VESK_FFMPEG_RESOLVE
  if (auto recent = checkVersion(library->avformat_version()); !recent)
    return std::unexpected(recent.error());
  return library;
}

namespace {

std::expected<std::unique_ptr<const FFmpegLibrary>, FFmpegLoadError> openAndLog() {
  auto library = FFmpegLibrary::open(FFmpegLibrary::sonames());
  if (library) {
    const unsigned version = (*library)->avformat_version();
    HVLogWithPrefix(LogCategory::Normal, "Loaded FFmpeg, libavformat version %u.%u.%u",
                    AV_VERSION_MAJOR(version), AV_VERSION_MINOR(version),
                    AV_VERSION_MICRO(version));
  } else {
    HVLogWithPrefix(LogCategory::Error, "%s", qPrintable(library.error().text));
  }
  return library;
}

const std::expected<std::unique_ptr<const FFmpegLibrary>, FFmpegLoadError> &loadedOnce() {
  return openedOnce<&openAndLog>();
}

}  // namespace

std::expected<const FFmpegLibrary *, FFmpegLoadError> loadFFmpeg() {
  const auto &loaded = loadedOnce();
  if (!loaded) return std::unexpected(loaded.error());
  return loaded->get();
}

const FFmpegLibrary &ffmpeg() {
  const auto &loaded = loadedOnce();
  if (!loaded)
    qFatal("FFmpeg used although it could not be loaded: %s", qPrintable(loaded.error().text));
  return **loaded;
}

}  // namespace vesk
