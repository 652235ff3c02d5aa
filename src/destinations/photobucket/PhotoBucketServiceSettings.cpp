/*
 * Reads where Photobucket's API is and the consumer key and secret from the user defaults. When
 * the defaults name none, it falls back to the built-in host and to a key and secret compiled in
 * through macros, which are empty when the macros are absent. It also derives the scheme and host
 * forms that request URLs are built from.
 */
#include "destinations/photobucket/PhotoBucketServiceSettings.h"

#include "destinations/ServiceDefaults.h"

namespace vesk {

namespace {

const QString kHttps = QStringLiteral("https://");
const QString kHttp = QStringLiteral("http://");

QString withoutScheme(QString host) {
  if (host.startsWith(kHttps)) return host.mid(kHttps.size());
  if (host.startsWith(kHttp)) return host.mid(kHttp.size());
  return host;
}

}  // namespace

QString PhotoBucketServiceSettings::builtInConsumerKey() {
#ifdef VESK_PHOTOBUCKET_API_KEY
  return QStringLiteral(VESK_PHOTOBUCKET_API_KEY);
#else
  return {};
#endif
}

QString PhotoBucketServiceSettings::builtInConsumerSecret() {
#ifdef VESK_PHOTOBUCKET_SECRET_KEY
  return QStringLiteral(VESK_PHOTOBUCKET_SECRET_KEY);
#else
  return {};
#endif
}

PhotoBucketServiceSettings PhotoBucketServiceSettings::fromUserDefaults(
    const UserDefaults &defaults) {
  PhotoBucketServiceSettings settings;
  settings.apiHost =
      serviceDefault(defaults, kAPIHostKey, QStringLiteral("https://api.photobucket.com"));
  while (settings.apiHost.endsWith(u'/')) settings.apiHost.chop(1);
  settings.consumerKey = serviceDefault(defaults, kAPIKeyKey, builtInConsumerKey());
  settings.consumerSecret = serviceDefault(defaults, kSecretKeyKey, builtInConsumerSecret());
  settings.caCertificatesFile = defaults.stringForKey(kCACertificatesKey);
  return settings;
}

PhotoBucketServiceSettings PhotoBucketServiceSettings::current() {
  return fromUserDefaults(UserDefaults::standard());
}

QString PhotoBucketServiceSettings::scheme() const {
  return apiHost.startsWith(kHttps) ? kHttps : QString();
}

QString PhotoBucketServiceSettings::mainHost() const { return withoutScheme(apiHost); }

QString PhotoBucketServiceSettings::serverURL(const QString &host, const QString &path) const {
  return scheme() + withoutScheme(host) + path;
}

}  // namespace vesk
