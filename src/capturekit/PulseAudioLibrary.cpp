#include "capturekit/PulseAudioLibrary.h"

#include "log/HVLog.h"

#include <QtGlobal>

namespace vesk {
namespace {

std::unexpected<PulseAudioLoadError> notLoaded(const QString &why) {
  return std::unexpected(
      PulseAudioLoadError{QStringLiteral("PulseAudio could not be loaded: %1").arg(why)});
}

std::expected<std::unique_ptr<const PulseAudioLibrary>, PulseAudioLoadError> openAndLog() {
  auto library = PulseAudioLibrary::open(PulseAudioLibrary::sonames());
  if (!library) HVLogWithPrefix(LogCategory::Error, "%s", qPrintable(library.error().text));
  return library;
}

}  // namespace

PulseAudioLibrary::Names PulseAudioLibrary::sonames() {
  return {QByteArrayLiteral(VESK_PULSE_SONAME), QByteArrayLiteral(VESK_PULSE_SIMPLE_SONAME)};
}

std::expected<std::unique_ptr<const PulseAudioLibrary>, PulseAudioLoadError>
PulseAudioLibrary::open(const Names &names) {
  auto opened = SharedLibraries::open(names);
  if (!opened) return notLoaded(opened.error().text);
  std::unique_ptr<PulseAudioLibrary> library(new PulseAudioLibrary(std::move(*opened)));
#define VESK_PULSEAUDIO_RESOLVE(lib, name)                                         \
  if (auto found = library->mLibraries.resolve(lib, #name, library->name); !found) \
    return notLoaded(found.error().text);
  VESK_PULSEAUDIO_FUNCTIONS(VESK_PULSEAUDIO_RESOLVE)
#undef VESK_PULSEAUDIO_RESOLVE
  return library;
}

std::expected<const PulseAudioLibrary *, PulseAudioLoadError> loadPulseAudio() {
  const auto &loaded = openedOnce<&openAndLog>();
  if (!loaded) return std::unexpected(loaded.error());
  return loaded->get();
}

const PulseAudioLibrary &pulseAudio() {
  const auto &loaded = openedOnce<&openAndLog>();
  if (!loaded)
    qFatal("PulseAudio used although it could not be loaded: %s", qPrintable(loaded.error().text));
  return **loaded;
}

}  // namespace vesk
