/*
 * Builds the settings the Flickr proxy uses, taking each value from the user defaults where one is
 * set and a built-in value elsewhere. The built-in key and secret come from compile-time
 * definitions and are empty without them. Both hosts lose their trailing slashes so that endpoint
 * paths can be appended directly.
 */
#include "destinations/flickr/FlickrServiceSettings.h"

#include "destinations/ServiceDefaults.h"

namespace vesk {

namespace {

const QString kBuiltInAPIHost = QStringLiteral("https://api.flickr.com");
const QString kBuiltInWebHost = QStringLiteral("https://www.flickr.com");

}  // namespace

QString FlickrServiceSettings::builtInApiKey() {
#ifdef VESK_FLICKR_API_KEY
  return QStringLiteral(VESK_FLICKR_API_KEY);
#else
  return {};
#endif
}

QString FlickrServiceSettings::builtInSecretKey() {
#ifdef VESK_FLICKR_SECRET_KEY
  return QStringLiteral(VESK_FLICKR_SECRET_KEY);
#else
  return {};
#endif
}

FlickrServiceSettings FlickrServiceSettings::fromUserDefaults(const UserDefaults &defaults) {
  FlickrServiceSettings settings;
  settings.apiHost = serviceDefault(defaults, kAPIHostKey, kBuiltInAPIHost);
  settings.webHost = serviceDefault(defaults, kWebHostKey, kBuiltInWebHost);
  settings.apiKey = serviceDefault(defaults, kAPIKeyKey, builtInApiKey());
  settings.secretKey = serviceDefault(defaults, kSecretKeyKey, builtInSecretKey());
  // The certificates file has no built-in value. After it, every trailing slash is cut, not just
  // one: "host:8080//" becomes "host:8080", so restEndpoint() gives "host:8080/services/rest/"
  // with a single slash.
  settings.caCertificatesFile = defaults.stringForKey(kCACertificatesKey);
  while (settings.apiHost.endsWith(u'/')) settings.apiHost.chop(1);
  while (settings.webHost.endsWith(u'/')) settings.webHost.chop(1);
  return settings;
}

FlickrServiceSettings FlickrServiceSettings::current() {
  return fromUserDefaults(UserDefaults::standard());
}

QString FlickrServiceSettings::authorizationPage(bool fresh) const {
  QString host = webHost;
  if (!host.startsWith(QLatin1String("https://")) && !host.startsWith(QLatin1String("http://")))
    host.prepend(QStringLiteral("http://"));
  return host + (fresh ? QStringLiteral("/services/auth/fresh") : QStringLiteral("/services/auth"));
}

}  // namespace vesk
