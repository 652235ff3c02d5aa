#include "destinations/photobucket/PhotoBucketServiceSettings.h"

#include "platform/UserDefaults.h"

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
  const auto orBuiltIn = [&](const QString &key, const QString &builtIn) {
    const QString value = defaults.stringForKey(key).trimmed();
    return value.isEmpty() ? builtIn : value;
  };
  PhotoBucketServiceSettings settings;
  settings.apiHost = orBuiltIn(kAPIHostKey, QStringLiteral("https://api.photobucket.com"));
  while (settings.apiHost.endsWith(u'/')) settings.apiHost.chop(1);
  settings.consumerKey = orBuiltIn(kAPIKeyKey, builtInConsumerKey());
  settings.consumerSecret = orBuiltIn(kSecretKeyKey, builtInConsumerSecret());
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
