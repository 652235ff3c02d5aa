/*
 * Builds the hosting service's connection settings, taking each user default where it is non-empty
 * and the built-in endpoint, key or secret where it is not. The built-in secret is rebuilt on
 * every call: the pieces are joined in the order table's sequence, then grouped with hyphens as
 * UUID text. Nothing is cached between calls.
 */
#include "hosting/HostoraServiceSettings.h"

#include <array>

#include "platform/UserDefaults.h"

namespace vesk {

namespace {

// The secret in sixteen pieces and the order in which they are joined, so the whole value never
// sits in the binary as one string.
constexpr std::array<const char *, 16> kSecretPieces = {"a3", "f0", "a1", "5c", "04", "b6",
                                                        "bb", "b9", "e1", "54", "46", "7c",
                                                        "35", "23", "9a", "a9"};
// Each entry indexes kSecretPieces. It must stay a permutation of 0 to 15, so that every piece is
// used once and the joined text has 32 characters.
constexpr std::array<int, 16> kSecretOrder = {7, 6, 1, 13, 8, 15, 10, 14,
                                              2, 11, 3, 5, 12, 4, 0, 9};

}  // namespace

QString HostoraServiceSettings::builtInApiKey() {
  return QStringLiteral("d07050e0-6f12-4d33-91dd-6050da4d1bff");
}

QString HostoraServiceSettings::builtInSecretKey() {
  QString hex;
  // Each piece is two characters, so sixteen pieces give the 32 characters that the grouping below
  // slices.
  for (int index : kSecretOrder) hex += QLatin1String(kSecretPieces[static_cast<size_t>(index)]);
  // Groups of 8, 4, 4, 4 and 12 characters, at offsets 0, 8, 12, 16 and 20, joined by hyphens into
  // 36 characters.
  return QStringLiteral("%1-%2-%3-%4-%5")
      .arg(hex.mid(0, 8), hex.mid(8, 4), hex.mid(12, 4), hex.mid(16, 4), hex.mid(20, 12));
}

HostoraServiceSettings HostoraServiceSettings::fromUserDefaults(const UserDefaults &defaults,
                                                                const QString &serviceHost) {
  HostoraServiceSettings settings;
  const QString endpoint = defaults.stringForKey(kEndpointKey);
  settings.endpoint =
      endpoint.isEmpty() ? QStringLiteral("https://%1/api/").arg(serviceHost) : endpoint;
  const QString key = defaults.stringForKey(kAPIKeyKey);
  settings.apiKey = key.isEmpty() ? builtInApiKey() : key;
  const QString secret = defaults.stringForKey(kSecretKeyKey);
  settings.secretKey = secret.isEmpty() ? builtInSecretKey() : secret;
  // There is no fallback: this stays empty when the default is unset.
  settings.caCertificatesFile = defaults.stringForKey(kCACertificatesKey);
  return settings;
}

}  // namespace vesk
