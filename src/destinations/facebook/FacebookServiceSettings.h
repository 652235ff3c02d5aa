#pragma once

#include <QString>

namespace vesk {

class UserDefaults;

// Where Facebook's REST endpoint, login page and web site are, and the application's key and
// secret with it. Every value is a user default with the built-in value as its default, so a
// loopback fake can stand in. Hosts are "host[:port]" without a scheme. Never logged.
struct FacebookServiceSettings {
  static inline const QString kAPIHostKey = QStringLiteral("FacebookAPIHost");
  static inline const QString kLoginHostKey = QStringLiteral("FacebookLoginHost");
  static inline const QString kWebHostKey = QStringLiteral("FacebookWebHost");
  static inline const QString kAPIKeyKey = QStringLiteral("FacebookAPIKey");
  static inline const QString kSecretKeyKey = QStringLiteral("FacebookSecretKey");
  static inline const QString kCACertificatesKey = QStringLiteral("FacebookCACertificates");

  QString apiHost;    // the REST endpoint's host ("/bestserver.php")
  QString loginHost;  // the login page ("/login.php")
  QString webHost;    // permalinks
  QString apiKey;
  QString secretKey;
  QString caCertificatesFile;

  static FacebookServiceSettings fromUserDefaults(const UserDefaults &defaults);
  static FacebookServiceSettings current();
};

}  // namespace vesk
