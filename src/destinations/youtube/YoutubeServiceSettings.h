#pragma once

#include <QString>

namespace vesk {

class UserDefaults;

// Where the video service is and how the program introduces itself to it. Each value is a user
// default whose built-in value comes from the build (VESK_YOUTUBE_* cache variables), so another
// deployment or a test's loopback fake can stand in for the service. The developer key is near
// enough a secret: never log it.
struct YoutubeServiceSettings {
  // User defaults (strings).
  static inline const QString kAPIHostKey =
      QStringLiteral("YouTubeAPIHost");  // sign-in, feeds, uploads
  static inline const QString kWebHostKey =
      QStringLiteral("YouTubeWebHost");  // watch and player links
  static inline const QString kClientIDKey = QStringLiteral("YouTubeClientID");
  static inline const QString kDeveloperKeyKey = QStringLiteral("YouTubeDeveloperKey");
  // A PEM file of certificate authorities to trust for the service instead of the system's.
  static inline const QString kCACertificatesKey = QStringLiteral("YouTubeCACertificates");

  // Base URLs without a trailing "/": "https://host[:port]" or "http://host[:port]".
  QString apiBase;
  QString webBase;
  QString clientID;
  QString developerKey;
  QString caCertificatesFile;

  // The user defaults where set, the built-in values elsewhere.
  static YoutubeServiceSettings fromUserDefaults(const UserDefaults &defaults);
  // A host as the user defaults give it: without a scheme it is plain http ("127.0.0.1:8080"),
  // "https://" asks for TLS; a trailing "/" is dropped. Empty stays empty.
  static QString baseURL(const QString &host);
};

}  // namespace vesk
