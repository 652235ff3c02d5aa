#pragma once

#include <QString>

namespace vesk {

class UserDefaults;

// Where Flickr's REST API and its authorisation pages are and what the application signs with.
// Another deployment of the service (a test's loopback fake) names its own in the user defaults;
// otherwise the built-in values are used. A host without a scheme is spoken to over plain http, one
// with "https://" over TLS trusting `caCertificatesFile` (empty: the system's authorities). The key
// and secret are near enough secrets: never log them. Plain values: any thread.
struct FlickrServiceSettings {
  // User defaults (strings).
  static inline const QString kAPIHostKey = QStringLiteral("FlickrAPIHost");
  static inline const QString kWebHostKey = QStringLiteral("FlickrWebHost");
  static inline const QString kAPIKeyKey = QStringLiteral("FlickrAPIKey");
  static inline const QString kSecretKeyKey = QStringLiteral("FlickrSecretKey");
  static inline const QString kCACertificatesKey = QStringLiteral("FlickrCACertificates");

  QString apiHost;    // "https://api.flickr.com", or "host:port" for plain http
  QString webHost;    // the authorisation pages' host, in the same form
  QString apiKey;     // 32 lower-case hexadecimal digits
  QString secretKey;  // 16 lower-case hexadecimal digits
  QString caCertificatesFile;

  // The user defaults where set, the built-in values elsewhere.
  static FlickrServiceSettings fromUserDefaults(const UserDefaults &defaults);
  static FlickrServiceSettings current();

  // The REST and upload endpoints as REST server URLs (host and path, scheme kept).
  QString restEndpoint() const { return apiHost + QStringLiteral("/services/rest/"); }
  QString uploadEndpoint() const { return apiHost + QStringLiteral("/services/upload/"); }
  // The authorisation page, "http://" unless the web host names "https://".
  QString authorizationPage(bool fresh) const;

  // The application's own key and secret, given when the program is built (empty otherwise: the
  // user defaults must then name them).
  static QString builtInApiKey();
  static QString builtInSecretKey();
};

}  // namespace vesk
