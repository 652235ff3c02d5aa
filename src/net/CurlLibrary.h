#pragma once

#include "platform/SharedLibraries.h"

#include <curl/curl.h>

#include <QByteArray>

#include <array>

namespace vesk {

// Every libcurl function the program calls. Adding a call to libcurl means adding its name here;
// the table below and the look-up are generated from this list.
#define VESK_CURL_FUNCTIONS(X)         \
  X(LibCurl, curl_easy_cleanup)        \
  X(LibCurl, curl_easy_getinfo)        \
  X(LibCurl, curl_easy_init)           \
  X(LibCurl, curl_easy_pause)          \
  X(LibCurl, curl_easy_reset)          \
  X(LibCurl, curl_easy_setopt)         \
  X(LibCurl, curl_easy_strerror)       \
  X(LibCurl, curl_free)                \
  X(LibCurl, curl_global_init)         \
  X(LibCurl, curl_multi_add_handle)    \
  X(LibCurl, curl_multi_cleanup)       \
  X(LibCurl, curl_multi_info_read)     \
  X(LibCurl, curl_multi_init)          \
  X(LibCurl, curl_multi_perform)       \
  X(LibCurl, curl_multi_poll)          \
  X(LibCurl, curl_multi_remove_handle) \
  X(LibCurl, curl_multi_wakeup)        \
  X(LibCurl, curl_slist_append)        \
  X(LibCurl, curl_slist_free_all)      \
  X(LibCurl, curl_url)                 \
  X(LibCurl, curl_url_cleanup)         \
  X(LibCurl, curl_url_get)             \
  X(LibCurl, curl_url_set)             \
  X(LibCurl, curl_version_info)

// libcurl, opened with dlopen() on first use rather than linked: linked, it would make every start
// map some 30 shared libraries (TLS, LDAP, Kerberos, SSH, RTMP...) although only shares, the
// update check and the usage report use it. Immutable once opened: any thread may call through the
// table. The variadic setopt and getinfo are called through pointers of their declared type.
class CurlLibrary : public SharedLibraryTable<CurlLibrary> {
  // Opens sonames() and initialises libcurl globally, once, before any handle exists.
  static Opened start();
  VESK_SHARED_LIBRARY_TABLE(CurlLibrary, "libcurl", VESK_CURL_FUNCTIONS)

  enum Library { LibCurl, LibraryCount };
  // The soname of the libcurl the program is built against.
  static std::array<QByteArray, LibraryCount> sonames();
};

// The table CurlLibrary::load() opened (see SharedLibraryTable::loaded()).
inline const CurlLibrary &libcurl() { return CurlLibrary::loaded(); }

// Owners of what libcurl hands out, for std::unique_ptr.
struct CurlEasyCleanup {
  void operator()(CURL *handle) const { libcurl().curl_easy_cleanup(handle); }
};
struct CurlMultiCleanup {
  void operator()(CURLM *multi) const { libcurl().curl_multi_cleanup(multi); }
};
struct CurlSlistFree {
  void operator()(curl_slist *list) const { libcurl().curl_slist_free_all(list); }
};

}  // namespace vesk
