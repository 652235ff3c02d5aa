#pragma once

#include <QString>
#include <expected>
#include <optional>

namespace vesk {

// Why the keyring could not be asked. Never holds a secret.
struct KeychainError {
  enum class Kind {
    Locked,       // a store into a keyring that stayed locked (a lookup there finds nothing)
    Unavailable,  // no Secret Service on the session bus, or no session bus at all
    Failed,       // any other keyring or D-Bus error
  };
  Kind kind = Kind::Failed;
  QString message;   // the keyring's own description, for the log
};

// Destination credentials in the user's keyring (Secret Service, through libsecret): generic
// passwords with the attributes "service" = "Vesk" and "account" (generateKeychainIdentifier).
// Passwords are UTF-8. "No password stored" is an empty optional, and so is a password in a keyring
// that stays locked (nobody unlocked it when asked, or no one could be asked): every destination
// then asks for the password as it does with none stored. A keyring that failed otherwise is a
// KeychainError, so a destination can tell the user the keyring failed instead of asking again.
// Blocking D-Bus calls: use from share threads or at the user's request, and never log what they
// return.
class PasswordKeeper {
 public:
  using Lookup = std::expected<std::optional<QString>, KeychainError>;

  // The product name every item is stored under.
  static inline const QString kService = QStringLiteral("Vesk");

  // The stored password of the account; looks under the name earlier versions used too.
  static Lookup passwordForHost(const QString &host, const QString &user, const QString &shareType);
  // The password a destination signs in with: as passwordForHost(), but a desktop without a
  // keyring keeps none, so the destination asks for it as when none is stored. A keyring that
  // failed or stayed locked is still an error (report
  // ShareFailureMessageFactory::keychainFailureMessage() then).
  static Lookup passwordForSignIn(const QString &host, const QString &user,
                                  const QString &shareType);
  // Stores the password, replacing the one the account had. Failures are logged too.
  static std::expected<void, KeychainError> savePasswordToKeychain(const QString &password,
                                                                   const QString &host,
                                                                   const QString &user,
                                                                   const QString &shareType);
  // "<share type>:<host>:<user>" with each part's "%" and ":" written as "%25" and "%3A", so that
  // two different accounts never share a name ("h:a" + "b" and "h" + "a:b" differ). Parts without
  // those characters give the same name as earlier versions; a missing part is empty.
  static QString generateKeychainIdentifier(const QString &host, const QString &user,
                                            const QString &shareType);
  // The name earlier versions gave an account: the parts joined by ":" as they are.
  static QString legacyKeychainIdentifier(const QString &host, const QString &user,
                                          const QString &shareType);
  // As passwordForHost().
  static Lookup getPasswordFromKeychain(const QString &host, const QString &user,
                                        const QString &shareType);
  static Lookup getPasswordFromKeychainFor(const QString &account);
  // Removes the account's item. True when one was removed.
  static std::expected<bool, KeychainError> deleteKeychainItemFor(const QString &account);
};

}  // namespace vesk
