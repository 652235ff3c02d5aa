#pragma once

#include "platform/SharedLibraries.h"

#include <curl/curl.h>

#include <QByteArray>
#include <QString>

#include <expected>
#include <memory>

namespace vesk {

// Every libcurl function the program calls. Adding a call to libcurl means adding its name here;
// the table below and the look-up are generated from this list.
#define VESK_CURL_FUNCTIONS(X) \
  X(curl_easy_cleanup)         \
  X(curl_easy_getinfo)         \
  X(curl_easy_init)            \
  X(curl_easy_perform)         \
  X(curl_easy_reset)           \
  X(curl_easy_setopt)          \
  X(curl_easy_strerror)        \
  X(curl_free)                 \
  X(curl_global_init)          \
  X(curl_multi_add_handle)     \
  X(curl_multi_cleanup)        \
  X(curl_multi_info_read)      \
  X(curl_multi_init)           \
  X(curl_multi_perform)        \
  X(curl_multi_poll)           \
  X(curl_multi_remove_handle)  \
  X(curl_multi_wakeup)         \
  X(curl_slist_append)         \
  X(curl_slist_free_all)       \
  X(curl_url)                  \
  X(curl_url_cleanup)          \
  X(curl_url_get)              \
  X(curl_url_set)              \
  X(curl_version_info)

struct CurlLoadError {
  QString text;  // "libcurl could not be loaded: ..."
};

// libcurl, opened with dlopen() on first use rather than linked: linked, it would make every start
// map some 30 shared libraries (TLS, LDAP, Kerberos, SSH, RTMP...) although only shares, the
// update check and the usage report use it. Immutable once opened: any thread may call through the
// table. The variadic setopt and getinfo are called through pointers of their declared type.
class CurlLibrary {
 public:
  // The soname of the libcurl the program is built against.
  static QByteArray soname();
  // Opens the library and resolves every function; each call opens it anew (the program uses
  // loadCurl(), tests give other names).
  static std::expected<std::unique_ptr<const CurlLibrary>, CurlLoadError> open(
      const QByteArray &name);

#define VESK_CURL_MEMBER(name) decltype(&::name) name = nullptr;
  VESK_CURL_FUNCTIONS(VESK_CURL_MEMBER)
#undef VESK_CURL_MEMBER

 private:
  explicit CurlLibrary(SharedLibraries library) : mLibrary(std::move(library)) {}

  SharedLibraries mLibrary;
};

// The program's libcurl, opened and globally initialised on the first call from any thread; later
// calls give the same table or the same error. Every road into libcurl calls it first and turns
// its error into its own.
std::expected<const CurlLibrary *, CurlLoadError> loadCurl();

// The table loadCurl() opened. Only for code that runs after loadCurl() succeeded (every libcurl
// handle exists only then); anything else is a programming error and ends the program.
const CurlLibrary &libcurl();

}  // namespace vesk
