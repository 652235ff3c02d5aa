/*
 * Stores, looks up and removes destination passwords through libsecret, whose functions are
 * reached through secretService() once keyringLoaded() has loaded the library. Every item is
 * matched by two attributes, a fixed service and an account name built from share type, host and
 * user. GLib errors are mapped to the three KeychainError kinds. A lookup that finds nothing runs
 * a second search to tell a locked keyring from an empty one, and both a locked keyring and a
 * missing one end as "nothing stored" for sign-in. Owned GLib objects are held in unique_ptrs, so
 * each return path frees them.
 */
#include "sharing/PasswordKeeper.h"

#include "log/HVLog.h"
#include "sharing/SecretServiceLibrary.h"

#include <memory>

namespace vesk {

namespace {

// Items are matched by their two attributes only, whatever schema name stored them.
const SecretSchema *schema() {
  // The entry with a null name ends the attribute list. The trailing zero and null pointers fill
  // the struct's reserved members.
  static const SecretSchema kSchema = {
      "app.vesk.GenericPassword",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &kSchema;
}

// Deleters that release GLib and libsecret objects with their own free functions. unique_ptr never
// calls a deleter for a null pointer, so an unset out-parameter needs no check.
struct ErrorFree {
  void operator()(GError *error) const { secretService().g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// secret_password_free wipes the copy before freeing it.
struct PasswordFree {
  void operator()(gchar *password) const { secretService().secret_password_free(password); }
};
using PasswordPtr = std::unique_ptr<gchar, PasswordFree>;

struct ObjectUnref {
  void operator()(gpointer object) const { secretService().g_object_unref(object); }
};
using ServicePtr = std::unique_ptr<SecretService, ObjectUnref>;

struct HashTableUnref {
  void operator()(GHashTable *table) const { secretService().g_hash_table_unref(table); }
};
struct StrvFree {
  void operator()(gchar **strings) const { secretService().g_strfreev(strings); }
};
using StrvPtr = std::unique_ptr<gchar *, StrvFree>;

// The Secret Service's locked error becomes Locked. Any GIO error, or a D-Bus error saying the
// name has no owner or could not be started, becomes Unavailable. Everything else stays Failed. A
// null error gives Failed with the text "unknown error".
KeychainError keychainError(const GError *error) {
  KeychainError failure{KeychainError::Kind::Failed,
                        error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error")};
  // The code and domain checks below would read through a null pointer.
  if (!error) return failure;
  if (error->domain == secretService().secret_error_get_quark() &&
      error->code == SECRET_ERROR_IS_LOCKED) {
    failure.kind = KeychainError::Kind::Locked;
  } else if (error->domain == secretService().g_io_error_quark() ||
             (error->domain == secretService().g_dbus_error_quark() &&
              (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN ||
               error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER ||
               error->code == G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND ||
               error->code == G_DBUS_ERROR_SPAWN_EXEC_FAILED ||
               error->code == G_DBUS_ERROR_SPAWN_CHILD_EXITED))) {
    failure.kind = KeychainError::Kind::Unavailable;
  }
  return failure;
}

// Without libsecret the keyring is as unavailable as without a Secret Service.
std::expected<void, KeychainError> keyringLoaded() {
  // The store, lookup and delete paths all call this before any secretService() function, so a
  // missing libsecret is reported as Unavailable instead of a failed call.
  if (const auto loaded = SecretServiceLibrary::load(); !loaded)
    return std::unexpected(KeychainError{KeychainError::Kind::Unavailable, loaded.error().text});
  return {};
}

// Only the keyring's own message is logged, never a password.
void logFailure(const char *what, const KeychainError &error) {
  HVLogWithPrefix(LogCategory::Sharing | LogCategory::Error, "Keychain %s failed: %s", what,
                  qPrintable(error.message));
}

// A lookup that found nothing may have met a locked keyring: the Secret Service then lists the
// account's item among the locked ones and libsecret reports no error. Told apart for the log, and
// to find a keyring that fails.
std::expected<void, KeychainError> checkNotLocked(const QByteArray &service,
                                                  const QByteArray &account) {
  GError *rawError = nullptr;
  // Connecting to the service can fail on its own, for example without a session bus. That failure
  // is mapped like any other GError.
  ServicePtr secrets(
      secretService().secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &rawError));
  ErrorPtr error(rawError);
  if (!secrets) return std::unexpected(keychainError(error.get()));
  // The same two attributes the lookup used, so the search looks at exactly the item the lookup
  // missed.
  std::unique_ptr<GHashTable, HashTableUnref> attributes(secretService().secret_attributes_build(
      schema(), "service", service.constData(), "account", account.constData(), nullptr));
  gchar **rawUnlocked = nullptr;
  gchar **rawLocked = nullptr;
  // The search splits matching item paths into unlocked and locked arrays and unlocks nothing.
  const gboolean searched = secretService().secret_service_search_for_dbus_paths_sync(
      secrets.get(), schema(), attributes.get(), nullptr, &rawUnlocked, &rawLocked, &rawError);
  error.reset(rawError);
  // Both arrays are owned before the result is checked, so they are freed whether the search
  // succeeded or not.
  const StrvPtr unlocked(rawUnlocked);
  const StrvPtr locked(rawLocked);
  if (!searched) return std::unexpected(keychainError(error.get()));
  // A locked array with a first entry means the item exists in a locked collection. An empty
  // result stays a success, meaning nothing is stored.
  if (locked && *locked.get()) {
    return std::unexpected(
        KeychainError{KeychainError::Kind::Locked, QStringLiteral("the keyring is locked")});
  }
  return {};
}

// "%" is replaced first, so the "%" of an inserted "%3A" is not escaped again. For example, "a:b%"
// becomes "a:b%25" and then "a%3Ab%25".
QString escapedPart(const QString &part) {
  QString escaped = part;
  escaped.replace(u'%', QStringLiteral("%25"));
  escaped.replace(u':', QStringLiteral("%3A"));
  return escaped;
}

}  // namespace

PasswordKeeper::Lookup PasswordKeeper::passwordForHost(const QString &host, const QString &user,
                                                       const QString &shareType) {
  return getPasswordFromKeychain(host, user, shareType);
}

// Only Unavailable is turned into "nothing stored" here. A locked keyring already arrives as an
// empty optional from the lookup, and Failed passes through as an error.
PasswordKeeper::Lookup PasswordKeeper::passwordForSignIn(const QString &host, const QString &user,
                                                         const QString &shareType) {
  Lookup found = passwordForHost(host, user, shareType);
  if (!found && found.error().kind == KeychainError::Kind::Unavailable) {
    HVLogWithPrefix(LogCategory::Sharing,
                    "No keyring on this desktop (%s); asking for the password",
                    qPrintable(found.error().message));
    return std::optional<QString>();
  }
  return found;
}

// Share type "ftp", host "h:a" and user "b" give "ftp:h%3Aa:b", while host "h" and user "a:b" give
// "ftp:h:a%3Ab".
QString PasswordKeeper::generateKeychainIdentifier(const QString &host, const QString &user,
                                                   const QString &shareType) {
  return QStringLiteral("%1:%2:%3").arg(escapedPart(shareType), escapedPart(host),
                                        escapedPart(user));
}

// For parts without "%" or ":" this equals generateKeychainIdentifier()'s result, which
// getPasswordFromKeychain() uses to skip a second lookup.
QString PasswordKeeper::legacyKeychainIdentifier(const QString &host, const QString &user,
                                                 const QString &shareType) {
  return QStringLiteral("%1:%2:%3").arg(shareType, host, user);
}

std::expected<void, KeychainError> PasswordKeeper::savePasswordToKeychain(
    const QString &password, const QString &host, const QString &user, const QString &shareType) {
  if (auto loaded = keyringLoaded(); !loaded) {
    logFailure("store", loaded.error());
    return std::unexpected(loaded.error());
  }
  const QByteArray account = generateKeychainIdentifier(host, user, shareType).toUtf8();
  const QByteArray service = kService.toUtf8();
  // The label is the text a keyring manager shows for the item, for example "Vesk
  // (ftp:host:user)".
  const QByteArray label = QByteArray("Vesk (") + account + ')';
  QByteArray secret = password.toUtf8();
  GError *rawError = nullptr;
  // The Secret Service replaces an item with the same attributes, so an existing password of the
  // account is updated in place.
  const gboolean stored = secretService().secret_password_store_sync(
      schema(), SECRET_COLLECTION_DEFAULT, label.constData(), secret.constData(), nullptr,
      &rawError, "service", service.constData(), "account", account.constData(), nullptr);
  // The UTF-8 copy of the password is overwritten with zeros once the store returns, whether or
  // not it succeeded.
  secret.fill('\0');
  ErrorPtr error(rawError);
  if (!stored) {
    const KeychainError failure = keychainError(error.get());
    // -1 stands for a failed store that set no GError.
    HVLogWithPrefix(LogCategory::Sharing | LogCategory::Error, "Error %d in updateKeychainItem: %s",
                    error ? error->code : -1, qPrintable(failure.message));
    return std::unexpected(failure);
  }
  return {};
}

PasswordKeeper::Lookup PasswordKeeper::getPasswordFromKeychain(const QString &host,
                                                               const QString &user,
                                                               const QString &shareType) {
  const QString account = generateKeychainIdentifier(host, user, shareType);
  Lookup found = getPasswordFromKeychainFor(account);
  const QString legacy = legacyKeychainIdentifier(host, user, shareType);
  // The legacy name is tried only when the escaped lookup returned no error, found nothing, and
  // the two names differ. A password or a keyring error returns at once. For example, host "h:a"
  // gives "ftp:h%3Aa:b" first and then "ftp:h:a:b".
  if (!found || found->has_value() || legacy == account) return found;
  // Stored by an earlier version under the unescaped name.
  return getPasswordFromKeychainFor(legacy);
}

PasswordKeeper::Lookup PasswordKeeper::getPasswordFromKeychainFor(const QString &account) {
  if (auto loaded = keyringLoaded(); !loaded) {
    logFailure("lookup", loaded.error());
    return std::unexpected(loaded.error());
  }
  const QByteArray accountBytes = account.toUtf8();
  const QByteArray service = kService.toUtf8();
  GError *rawError = nullptr;
  // The three pairs after the error are the same two attributes savePasswordToKeychain() stores,
  // ended by nullptr.
  PasswordPtr password(secretService().secret_password_lookup_sync(
      schema(), nullptr, &rawError, "service", service.constData(), "account",
      accountBytes.constData(), nullptr));
  ErrorPtr error(rawError);
  std::expected<void, KeychainError> read;
  if (error) {
    read = std::unexpected(keychainError(error.get()));
  } else if (password) {
    return std::optional(QString::fromUtf8(password.get()));
  } else {
    read = checkNotLocked(service, accountBytes);
  }
  if (!read && read.error().kind == KeychainError::Kind::Locked) {
    // Nobody unlocked the keyring when asked (or there was no one to ask): the password is as
    // good as not stored, so every destination asks for it rather than failing.
    HVLogWithPrefix(LogCategory::Sharing, "Keychain lookup: %s; no stored password used",
                    qPrintable(read.error().message));
    return std::optional<QString>();
  }
  // Any other failure, from the lookup or from the lock check, is logged and returned.
  if (!read) {
    logFailure("lookup", read.error());
    return std::unexpected(read.error());
  }
  // The search found no item, locked or unlocked, so nothing is stored.
  return std::optional<QString>();
}

std::expected<bool, KeychainError> PasswordKeeper::deleteKeychainItemFor(const QString &account) {
  if (auto loaded = keyringLoaded(); !loaded) {
    logFailure("delete", loaded.error());
    return std::unexpected(loaded.error());
  }
  const QByteArray accountBytes = account.toUtf8();
  const QByteArray service = kService.toUtf8();
  GError *rawError = nullptr;
  // Returns whether any matching item was removed.
  const gboolean removed = secretService().secret_password_clear_sync(
      schema(), nullptr, &rawError, "service", service.constData(), "account",
      accountBytes.constData(), nullptr);
  ErrorPtr error(rawError);
  // Failure is judged by the error, not by the return value, because a false return without an
  // error only means nothing matched. That reaches the caller as false.
  if (error) {
    const KeychainError failure = keychainError(error.get());
    logFailure("delete", failure);
    return std::unexpected(failure);
  }
  return removed != FALSE;
}

}  // namespace vesk
