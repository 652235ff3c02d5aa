#pragma once

#include <QString>

namespace vesk {

class UserDefaults;

// Where the Twitter and bit.ly services are and the application's credentials with them. Every
// value is a user default with the built-in value as its default, so another deployment (a
// loopback fake in the tests) can stand in. Hosts are "host[:port]" without a scheme. Keys and
// secrets are never logged.
struct TwitterServiceSettings {
  static inline const QString kAPIHostKey = QStringLiteral("TwitterAPIHost");
  static inline const QString kWebHostKey = QStringLiteral("TwitterWebHost");
  static inline const QString kConsumerKeyKey = QStringLiteral("TwitterConsumerKey");
  static inline const QString kConsumerSecretKey = QStringLiteral("TwitterConsumerSecret");
  static inline const QString kCACertificatesKey = QStringLiteral("TwitterCACertificates");
  static inline const QString kBitlyAPIHostKey = QStringLiteral("BitlyAPIHost");
  static inline const QString kBitlyAPIKeyKey = QStringLiteral("BitlyAPIKey");
  static inline const QString kBitlyCACertificatesKey = QStringLiteral("BitlyCACertificates");

  QString apiHost;  // request and access token, status update, verify credentials
  QString webHost;  // the authorisation page and the links of tweets
  QString consumerKey;
  QString consumerSecret;
  QString caCertificatesFile;  // PEM trusted instead of the system's authorities; empty: system
  QString bitlyAPIHost;
  QString bitlyAPIKey;
  QString bitlyCACertificatesFile;

  static TwitterServiceSettings fromUserDefaults(const UserDefaults &defaults);
  // From the program's standard user defaults.
  static TwitterServiceSettings current();
};

}  // namespace vesk
