#include "net/CurlLibrary.h"

#include "log/HVLog.h"

#include <QtGlobal>

namespace vesk {
namespace {

std::unexpected<CurlLoadError> notLoaded(const QString &why) {
  return std::unexpected(CurlLoadError{QStringLiteral("libcurl could not be loaded: %1").arg(why)});
}

std::expected<std::unique_ptr<const CurlLibrary>, CurlLoadError> openAndInitialise() {
  auto library = CurlLibrary::open(CurlLibrary::soname());
  if (!library) {
    HVLogWithPrefix(LogCategory::Error, "%s", qPrintable(library.error().text));
    return library;
  }
  // Once, before any handle exists: the global set-up is not thread-safe in older libcurl.
  if (const CURLcode code = (*library)->curl_global_init(CURL_GLOBAL_ALL); code != CURLE_OK) {
    auto failed = notLoaded(QString::fromUtf8((*library)->curl_easy_strerror(code)));
    HVLogWithPrefix(LogCategory::Error, "%s", qPrintable(failed.error().text));
    return failed;
  }
  const curl_version_info_data *version = (*library)->curl_version_info(CURLVERSION_NOW);
  HVLogWithPrefix(LogCategory::Normal, "Loaded libcurl %s (%s)", version->version,
                  version->ssl_version ? version->ssl_version : "no TLS");
  return library;
}

}  // namespace

QByteArray CurlLibrary::soname() { return QByteArrayLiteral(VESK_CURL_SONAME); }

std::expected<std::unique_ptr<const CurlLibrary>, CurlLoadError> CurlLibrary::open(
    const QByteArray &name) {
  auto opened = SharedLibraries::open(std::span(&name, 1));
  if (!opened) return notLoaded(opened.error().text);
  std::unique_ptr<CurlLibrary> library(new CurlLibrary(std::move(*opened)));
#define VESK_CURL_RESOLVE(name)                                                \
  if (auto found = library->mLibrary.resolve(0, #name, library->name); !found) \
    return notLoaded(found.error().text);
  VESK_CURL_FUNCTIONS(VESK_CURL_RESOLVE)
#undef VESK_CURL_RESOLVE
  return library;
}

std::expected<const CurlLibrary *, CurlLoadError> loadCurl() {
  const auto &loaded = openedOnce<&openAndInitialise>();
  if (!loaded) return std::unexpected(loaded.error());
  return loaded->get();
}

const CurlLibrary &libcurl() {
  const auto &loaded = openedOnce<&openAndInitialise>();
  if (!loaded)
    qFatal("libcurl used although it could not be loaded: %s", qPrintable(loaded.error().text));
  return **loaded;
}

}  // namespace vesk
