#include "sharing/SecretServiceLibrary.h"

#include "log/HVLog.h"

#include <QtGlobal>

namespace vesk {
namespace {

std::unexpected<SecretServiceLoadError> notLoaded(const QString &why) {
  return std::unexpected(
      SecretServiceLoadError{QStringLiteral("libsecret could not be loaded: %1").arg(why)});
}

std::expected<std::unique_ptr<const SecretServiceLibrary>, SecretServiceLoadError> openAndLog() {
  auto library = SecretServiceLibrary::open(SecretServiceLibrary::soname());
  if (!library) HVLogWithPrefix(LogCategory::Error, "%s", qPrintable(library.error().text));
  return library;
}

}  // namespace

QByteArray SecretServiceLibrary::soname() { return QByteArrayLiteral(VESK_SECRET_SONAME); }

std::expected<std::unique_ptr<const SecretServiceLibrary>, SecretServiceLoadError>
SecretServiceLibrary::open(const QByteArray &name) {
  auto opened = SharedLibraries::open(std::span(&name, 1));
  if (!opened) return notLoaded(opened.error().text);
  std::unique_ptr<SecretServiceLibrary> library(new SecretServiceLibrary(std::move(*opened)));
#define VESK_SECRET_RESOLVE(name)                                              \
  if (auto found = library->mLibrary.resolve(0, #name, library->name); !found) \
    return notLoaded(found.error().text);
  VESK_SECRET_FUNCTIONS(VESK_SECRET_RESOLVE)
#undef VESK_SECRET_RESOLVE
  return library;
}

std::expected<const SecretServiceLibrary *, SecretServiceLoadError> loadSecretService() {
  const auto &loaded = openedOnce<&openAndLog>();
  if (!loaded) return std::unexpected(loaded.error());
  return loaded->get();
}

const SecretServiceLibrary &secretService() {
  const auto &loaded = openedOnce<&openAndLog>();
  if (!loaded)
    qFatal("libsecret used although it could not be loaded: %s", qPrintable(loaded.error().text));
  return **loaded;
}

}  // namespace vesk
