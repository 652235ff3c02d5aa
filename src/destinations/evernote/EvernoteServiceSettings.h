#pragma once

#include <QString>
#include <expected>

namespace vesk {

class UserDefaults;

// Where the Evernote service is and the application credentials it is called with. The user
// defaults stand in for the built-in values (tests point them at a loopback fake). The service is
// always reached over TLS. Key and secret are secrets: never log them.
struct EvernoteServiceSettings {
  // User defaults (strings).
  static inline const QString kAPIHostKey = QStringLiteral("EvernoteAPIHost");  // host[:port]
  static inline const QString kConsumerKeyKey = QStringLiteral("EvernoteConsumerKey");
  static inline const QString kConsumerSecretKey = QStringLiteral("EvernoteConsumerSecret");
  // A PEM file of certificate authorities to trust for the service instead of the system's.
  static inline const QString kCACertificatesKey = QStringLiteral("EvernoteCACertificates");

  static inline const QString kBuiltInHost = QStringLiteral("www.evernote.com");

  // "https://host[:port]" without a trailing slash.
  QString serviceURL;
  QString consumerKey;
  QString consumerSecret;
  QString caCertificatesFile;

  // The UserStore's address.
  QString userStoreURL() const { return serviceURL + QStringLiteral("/edam/user"); }
  // The NoteStore's address for the user's shard (a checked shard id).
  QString noteStoreURL(const QString &shardId) const {
    return serviceURL + QStringLiteral("/edam/note/") + shardId;
  }

  // Why the settings cannot be used; for the log.
  struct Problem {
    QString description;
  };
  // The user defaults where set, the built-in values elsewhere. A host given with "http://" is
  // refused (the password and the token would travel in the clear), and so is a build and a user
  // without a consumer key and secret.
  static std::expected<EvernoteServiceSettings, Problem> fromUserDefaults(
      const UserDefaults &defaults);

  // True for a shard id the service could have given: letters, digits, "-" and "_" (it becomes a
  // path segment of the NoteStore's address).
  static bool isValidShardId(const QString &shardId);
};

}  // namespace vesk
