#pragma once

#include <QString>

namespace vesk {

class UserDefaults;

// Where the hosting service's REST API is and how calls to it are signed. Tests and other
// deployments of the service set the user defaults; otherwise the application's own key and
// secret are used. Values are secrets or near enough: never log them.
struct HostoraServiceSettings {
  // User defaults (strings).
  static inline const QString kEndpointKey = QStringLiteral("HostoraAPI");        // REST base URL
  static inline const QString kAPIKeyKey = QStringLiteral("HostoraAPIKey");       // application key
  static inline const QString kSecretKeyKey = QStringLiteral("HostoraSecretKey");  // signing secret
  // A PEM file of certificate authorities to trust for the service instead of the system's.
  static inline const QString kCACertificatesKey = QStringLiteral("HostoraCACertificates");

  // The REST base URL: host and path, with "https://" when calls must use TLS.
  QString endpoint;
  QString apiKey;
  QString secretKey;
  QString caCertificatesFile;

  // The user defaults where set; the built-in values elsewhere, the endpoint being "https://" +
  // `serviceHost` + "/api/".
  static HostoraServiceSettings fromUserDefaults(const UserDefaults &defaults,
                                                 const QString &serviceHost);

  // The application's own key (36-character UUID text).
  static QString builtInApiKey();
  // The application's own secret: assembled from its pieces at each call, never stored whole.
  static QString builtInSecretKey();
};

}  // namespace vesk
