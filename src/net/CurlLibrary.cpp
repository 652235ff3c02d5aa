#include "net/CurlLibrary.h"

#include "log/HVLog.h"

namespace vesk {

std::array<QByteArray, CurlLibrary::LibraryCount> CurlLibrary::sonames() {
  return {QByteArrayLiteral(VESK_CURL_SONAME)};
}

CurlLibrary::Opened CurlLibrary::start() {
  auto library = open(sonames());
  if (!library) return library;
  // The global set-up is not thread-safe in older libcurl: load() runs this once.
  if (const CURLcode code = (*library)->curl_global_init(CURL_GLOBAL_ALL); code != CURLE_OK)
    return failure(QString::fromUtf8((*library)->curl_easy_strerror(code)));
  const curl_version_info_data *version = (*library)->curl_version_info(CURLVERSION_NOW);
  HVLogWithPrefix(LogCategory::Normal, "Loaded libcurl %s (%s)", version->version,
                  version->ssl_version ? version->ssl_version : "no TLS");
  return library;
}

}  // namespace vesk
