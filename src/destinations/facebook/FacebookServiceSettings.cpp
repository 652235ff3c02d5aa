#include "destinations/facebook/FacebookServiceSettings.h"

#include "platform/UserDefaults.h"

namespace vesk {

namespace {

QString stringOr(const UserDefaults &defaults, const QString &key, const QString &builtIn) {
  const QString value = defaults.stringForKey(key);
  return value.isEmpty() ? builtIn : value;
}

}  // namespace

FacebookServiceSettings FacebookServiceSettings::fromUserDefaults(const UserDefaults &defaults) {
  FacebookServiceSettings settings;
  settings.apiHost = stringOr(defaults, kAPIHostKey, QStringLiteral("api.facebook.com"));
  settings.loginHost = stringOr(defaults, kLoginHostKey, QStringLiteral("www.facebook.com"));
  settings.webHost = stringOr(defaults, kWebHostKey, QStringLiteral("www.facebook.com"));
  settings.apiKey =
      stringOr(defaults, kAPIKeyKey, QStringLiteral("4f1c8a0e7d2b9c35a6e0f18b2d7c9e41"));
  settings.secretKey =
      stringOr(defaults, kSecretKeyKey, QStringLiteral("b07e3d9a2c5f18e4d6a0c7b93e1f5a28"));
  settings.caCertificatesFile = defaults.stringForKey(kCACertificatesKey);
  return settings;
}

FacebookServiceSettings FacebookServiceSettings::current() {
  return fromUserDefaults(UserDefaults::standard());
}

}  // namespace vesk
