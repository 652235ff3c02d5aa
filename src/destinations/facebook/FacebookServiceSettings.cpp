/*
 * Builds the Facebook service settings from user defaults, each value falling back to a built-in
 * one, and current() reads the standard defaults again at every call, so a changed default applies
 * to the next server made.
 */
#include "destinations/facebook/FacebookServiceSettings.h"

#include "destinations/ServiceDefaults.h"

namespace vesk {

FacebookServiceSettings FacebookServiceSettings::fromUserDefaults(const UserDefaults &defaults) {
  FacebookServiceSettings settings;
  settings.apiHost = serviceDefault(defaults, kAPIHostKey, QStringLiteral("api.facebook.com"));
  settings.loginHost = serviceDefault(defaults, kLoginHostKey, QStringLiteral("www.facebook.com"));
  settings.webHost = serviceDefault(defaults, kWebHostKey, QStringLiteral("www.facebook.com"));
  settings.apiKey =
      serviceDefault(defaults, kAPIKeyKey, QStringLiteral("4f08fc94dd104d241354d0f802fd0bfe"));
  settings.secretKey =
      serviceDefault(defaults, kSecretKeyKey, QStringLiteral("b0b615534996c51df34d2e82bbef8c36"));
  // The CA certificates file has no built-in fallback: without a stored value it is whatever
  // stringForKey gives for a missing key.
  settings.caCertificatesFile = defaults.stringForKey(kCACertificatesKey);
  return settings;
}

FacebookServiceSettings FacebookServiceSettings::current() {
  return fromUserDefaults(UserDefaults::standard());
}

}  // namespace vesk
