#include "capturekit/FFmpegLibrary.h"

#include "log/HVLog.h"

#include <QtGlobal>

#include <dlfcn.h>

namespace vesk {
namespace {

constexpr unsigned kMinimumAvformat = AV_VERSION_INT(59, 27, 0);

std::unexpected<FFmpegLoadError> notLoaded(FFmpegLoadError::Kind kind, const QString &why) {
  return std::unexpected(
      FFmpegLoadError{kind, QStringLiteral("FFmpeg could not be loaded: %1").arg(why)});
}

QString lastDlError() {
  const char *text = dlerror();
  return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

}  // namespace

void FFmpegLibrary::Close::operator()(void *handle) const { dlclose(handle); }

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
  std::unique_ptr<FFmpegLibrary> library(new FFmpegLibrary);
  for (int i = 0; i < LibraryCount; ++i) {
    // RTLD_NODELETE: code still running in FFmpeg (a thread, an exit handler) never finds it gone.
    void *handle = dlopen(names[std::size_t(i)].constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) return notLoaded(FFmpegLoadError::Kind::NotLoaded, lastDlError());
    library->mHandles[std::size_t(i)].reset(handle);
  }
#define VESK_FFMPEG_RESOLVE(lib, name)                                                             \
  dlerror();                                                                                       \
  library->name = reinterpret_cast<decltype(&::name)>(dlsym(library->mHandles[lib].get(), #name)); \
  if (!library->name) return notLoaded(FFmpegLoadError::Kind::NotLoaded, lastDlError());
  VESK_FFMPEG_FUNCTIONS(VESK_FFMPEG_RESOLVE)
#undef VESK_FFMPEG_RESOLVE
  if (auto recent = checkVersion(library->avformat_version()); !recent)
    return std::unexpected(recent.error());
  return library;
}

namespace {

const std::expected<std::unique_ptr<const FFmpegLibrary>, FFmpegLoadError> &loadedOnce() {
  // A function-local static: the first caller opens the libraries, any other waits for it.
  static const auto loaded = [] {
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
  }();
  return loaded;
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
