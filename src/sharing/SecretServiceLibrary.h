#pragma once

#include "platform/SharedLibraries.h"

#define SECRET_API_SUBJECT_TO_CHANGE  // secret_service_search_for_dbus_paths_sync
#include <libsecret/secret.h>

#include <QByteArray>

#include <array>

namespace vesk {

// Every libsecret, GIO and GLib function the keyring code calls, looked up in libsecret (whose
// dependencies hold GIO's and GLib's). Adding a call means adding its name here; the error domains
// the headers' macros name (SECRET_ERROR, G_IO_ERROR, G_DBUS_ERROR) are read through their
// functions here too.
#define VESK_SECRET_FUNCTIONS(X)            \
  X(LibSecret, g_dbus_error_quark)          \
  X(LibSecret, g_error_free)                \
  X(LibSecret, g_hash_table_unref)          \
  X(LibSecret, g_io_error_quark)            \
  X(LibSecret, g_object_unref)              \
  X(LibSecret, g_strfreev)                  \
  X(LibSecret, secret_attributes_build)     \
  X(LibSecret, secret_error_get_quark)      \
  X(LibSecret, secret_password_clear_sync)  \
  X(LibSecret, secret_password_free)        \
  X(LibSecret, secret_password_lookup_sync) \
  X(LibSecret, secret_password_store_sync)  \
  X(LibSecret, secret_service_get_sync)     \
  X(LibSecret, secret_service_search_for_dbus_paths_sync)

// libsecret, opened with dlopen() on first use rather than linked: linked, it would make every
// start map it with GIO, GObject and what they pull in, although only a share or a destination's
// account asks the keyring. Immutable once opened: any thread may call through the table.
class SecretServiceLibrary : public SharedLibraryTable<SecretServiceLibrary> {
  VESK_SHARED_LIBRARY_TABLE(SecretServiceLibrary, "libsecret", VESK_SECRET_FUNCTIONS)

  enum Library { LibSecret, LibraryCount };
  // The soname of the libsecret the program is built against.
  static std::array<QByteArray, LibraryCount> sonames();
};

// The table SecretServiceLibrary::load() opened (see SharedLibraryTable::loaded()).
inline const SecretServiceLibrary &secretService() { return SecretServiceLibrary::loaded(); }

}  // namespace vesk
