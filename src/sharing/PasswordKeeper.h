#pragma once

#include <QString>
#include <optional>

namespace vesk {

// Destination credentials in the user's keyring (Secret Service, through libsecret): generic
// passwords with the attributes "service" = "Vesk" and "account" = "<share type>:<host>:<user>".
// Passwords are UTF-8. Blocking D-Bus calls: use from share threads or at the user's request, and
// never log what they return.
class PasswordKeeper {
 public:
  // The product name every item is stored under.
  static inline const QString kService = QStringLiteral("Vesk");

  // The stored password of the account, or nullopt when there is none (or the keyring failed).
  static std::optional<QString> passwordForHost(const QString &host, const QString &user,
                                                const QString &shareType);
  // Stores the password, replacing the one the account had. False (logged) on failure.
  static bool savePasswordToKeychain(const QString &password, const QString &host,
                                     const QString &user, const QString &shareType);
  // "<share type>:<host>:<user>", nothing escaped; a missing part is empty.
  static QString generateKeychainIdentifier(const QString &host, const QString &user,
                                            const QString &shareType);
  static std::optional<QString> getPasswordFromKeychain(const QString &host, const QString &user,
                                                        const QString &shareType);
  static std::optional<QString> getPasswordFromKeychainFor(const QString &account);
  // Removes the account's item. True when one was removed.
  static bool deleteKeychainItemFor(const QString &account);
};

}  // namespace vesk
