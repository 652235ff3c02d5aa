/*
 * Fills YoutubeServiceSettings from the user defaults, falling back on the build's macro for each
 * value except the certificate file, which has no built-in value. The two host values pass through
 * baseURL, so every consumer gets a scheme and no trailing slash.
 */
#include "destinations/youtube/YoutubeServiceSettings.h"

#include "destinations/ServiceDefaults.h"

// The build may bring the service's addresses and the program's identity; a build without them
// needs the user defaults.
#ifndef VESK_YOUTUBE_API_HOST
#define VESK_YOUTUBE_API_HOST "https://gdata.youtube.com"
#endif
#ifndef VESK_YOUTUBE_WEB_HOST
#define VESK_YOUTUBE_WEB_HOST "https://www.youtube.com"
#endif
#ifndef VESK_YOUTUBE_CLIENT_ID
#define VESK_YOUTUBE_CLIENT_ID ""
#endif
#ifndef VESK_YOUTUBE_DEVELOPER_KEY
#define VESK_YOUTUBE_DEVELOPER_KEY ""
#endif

namespace vesk {

YoutubeServiceSettings YoutubeServiceSettings::fromUserDefaults(const UserDefaults &defaults) {
  YoutubeServiceSettings settings;
  settings.apiBase =
      baseURL(serviceDefault(defaults, kAPIHostKey, QStringLiteral(VESK_YOUTUBE_API_HOST)));
  settings.webBase =
      baseURL(serviceDefault(defaults, kWebHostKey, QStringLiteral(VESK_YOUTUBE_WEB_HOST)));
  settings.clientID =
      serviceDefault(defaults, kClientIDKey, QStringLiteral(VESK_YOUTUBE_CLIENT_ID));
  settings.developerKey =
      serviceDefault(defaults, kDeveloperKeyKey, QStringLiteral(VESK_YOUTUBE_DEVELOPER_KEY));
  // Read straight from the user defaults, without a built-in value.
  settings.caCertificatesFile = defaults.stringForKey(kCACertificatesKey);
  return settings;
}

QString YoutubeServiceSettings::baseURL(const QString &host) {
  // Whitespace is trimmed first, so a host of only spaces comes back empty.
  QString base = host.trimmed();
  if (base.isEmpty()) return base;
  if (!base.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
      !base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
    base.prepend(QLatin1String("http://"));
  }
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  return base;
}

}  // namespace vesk
