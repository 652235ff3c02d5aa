/*
 * Builds the Twitter and bit.ly settings from user defaults, where every host, key and secret
 * falls back through serviceDefault to its built-in value. current() does the same from the
 * program's standard defaults.
 */
#include "destinations/twitter/TwitterServiceSettings.h"

#include "destinations/ServiceDefaults.h"

namespace vesk {

TwitterServiceSettings TwitterServiceSettings::fromUserDefaults(const UserDefaults &defaults) {
  TwitterServiceSettings settings;
  settings.apiHost = serviceDefault(defaults, kAPIHostKey, QStringLiteral("api.twitter.com"));
  settings.webHost = serviceDefault(defaults, kWebHostKey, QStringLiteral("twitter.com"));
  settings.consumerKey =
      serviceDefault(defaults, kConsumerKeyKey, QStringLiteral("q3VxT7RkZ2mA9bLcN4wE8s"));
  settings.consumerSecret = serviceDefault(
      defaults, kConsumerSecretKey, QStringLiteral("Hk31xDk7Dg2RkZu5WkR4gM9pC3fV3qP9vR0oGrRs"));
  // The certificate files are read straight from the defaults with no built-in fallback, so only a
  // path the user default holds takes the place of the system's authorities.
  settings.caCertificatesFile = defaults.stringForKey(kCACertificatesKey);
  settings.bitlyAPIHost = serviceDefault(defaults, kBitlyAPIHostKey, QStringLiteral("api.bit.ly"));
  settings.bitlyAPIKey = serviceDefault(defaults, kBitlyAPIKeyKey,
                                        QStringLiteral("R_5c1e0d7a9b3f42e68d0c1a7f9e2b4d61"));
  settings.bitlyCACertificatesFile = defaults.stringForKey(kBitlyCACertificatesKey);
  return settings;
}

// Reads the defaults afresh on each call. A proxy built with the default argument therefore sees
// any setting changed since an earlier proxy was made.
TwitterServiceSettings TwitterServiceSettings::current() {
  return fromUserDefaults(UserDefaults::standard());
}

}  // namespace vesk
