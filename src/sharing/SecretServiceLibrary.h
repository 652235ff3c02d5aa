#pragma once

#include "platform/SharedLibraries.h"

#define SECRET_API_SUBJECT_TO_CHANGE  // secret_service_search_for_dbus_paths_sync
#include <libsecret/secret.h>

#include <QByteArray>
#include <QString>

#include <expected>
#include <memory>

namespace vesk {

// Every libsecret, GIO and GLib function the keyring code calls, looked up in libsecret (whose
// dependencies hold GIO's and GLib's). Adding a call means adding its name here; the error domains
// the headers' macros name (SECRET_ERROR, G_IO_ERROR, G_DBUS_ERROR) are read through their
// functions here too.
#define VESK_SECRET_FUNCTIONS(X) \
  X(g_dbus_error_quark)          \
  X(g_error_free)                \
  X(g_hash_table_unref)          \
  X(g_io_error_quark)            \
  X(g_object_unref)              \
  X(g_strfreev)                  \
  X(secret_attributes_build)     \
  X(secret_error_get_quark)      \
  X(secret_password_clear_sync)  \
  X(secret_password_free)        \
  X(secret_password_lookup_sync) \
  X(secret_password_store_sync)  \
  X(secret_service_get_sync)     \
  X(secret_service_search_for_dbus_paths_sync)

struct SecretServiceLoadError {
  QString text;  // "libsecret could not be loaded: ..."
};

// libsecret, opened with dlopen() on first use rather than linked: linked, it would make every
// start map it with GIO, GObject and what they pull in, although only a share or a destination's
// account asks the keyring. Immutable once opened: any thread may call through the table.
class SecretServiceLibrary {
 public:
  // The soname of the libsecret the program is built against.
  static QByteArray soname();
  // Opens the library and resolves every function; each call opens it anew (the program uses
  // loadSecretService(), tests give other names).
  static std::expected<std::unique_ptr<const SecretServiceLibrary>, SecretServiceLoadError> open(
      const QByteArray &name);

#define VESK_SECRET_MEMBER(name) decltype(&::name) name = nullptr;
  VESK_SECRET_FUNCTIONS(VESK_SECRET_MEMBER)
#undef VESK_SECRET_MEMBER

 private:
  explicit SecretServiceLibrary(SharedLibraries library) : mLibrary(std::move(library)) {}

  SharedLibraries mLibrary;
};

// The program's libsecret, opened on the first call from any thread; later calls give the same
// table or the same error. The keyring's every road calls it first.
std::expected<const SecretServiceLibrary *, SecretServiceLoadError> loadSecretService();

// The table loadSecretService() opened. Only for code that runs after loadSecretService()
// succeeded; anything else is a programming error and ends the program.
const SecretServiceLibrary &secretService();

}  // namespace vesk
