#pragma once

#include <QString>

namespace vesk {

class UserDefaults;

// Where Photobucket's API is and the application's consumer key and secret. Another deployment
// (a test's loopback fake) names its own in the user defaults; otherwise the built-in values are
// used. The main host is written as a REST server URL: "https://host" for TLS, a bare "host:port"
// for plain http. The user's own API host (the sign-in's "subdomain") and "/time" take the main
// host's scheme. Plain values: any thread. The key and secret are near enough secrets.
struct PhotoBucketServiceSettings {
  static inline const QString kAPIHostKey = QStringLiteral("PhotoBucketAPIHost");
  static inline const QString kAPIKeyKey = QStringLiteral("PhotoBucketAPIKey");
  static inline const QString kSecretKeyKey = QStringLiteral("PhotoBucketSecretKey");
  static inline const QString kCACertificatesKey = QStringLiteral("PhotoBucketCACertificates");

  QString apiHost;
  QString consumerKey;     // 9 decimal digits
  QString consumerSecret;  // 32 lower-case hexadecimal digits
  QString caCertificatesFile;

  static PhotoBucketServiceSettings fromUserDefaults(const UserDefaults &defaults);
  static PhotoBucketServiceSettings current();

  // "https://" or empty: the scheme every request of the service takes.
  QString scheme() const;
  // The main host without its scheme ("api.photobucket.com", "127.0.0.1:4321").
  QString mainHost() const;
  // A host of the service (the main host or the user's subdomain, with or without a scheme) as a
  // REST server URL with the service's scheme.
  QString serverURL(const QString &host, const QString &path) const;

  static QString builtInConsumerKey();
  static QString builtInConsumerSecret();
};

}  // namespace vesk
