/*
 * Reads the Evernote service's address and application credentials from user defaults, falling
 * back to build-time or built-in values. It refuses any host that is not a bare HTTPS host with an
 * optional port. The resulting serviceURL has no path, so the store addresses can be appended to
 * it directly. isValidShardId limits the shard id that later becomes a path segment.
 */
#include "destinations/evernote/EvernoteServiceSettings.h"

#include <QRegularExpression>
#include <QUrl>

#include "destinations/ServiceDefaults.h"

#ifndef VESK_EVERNOTE_CONSUMER_KEY
#define VESK_EVERNOTE_CONSUMER_KEY ""
#endif
#ifndef VESK_EVERNOTE_CONSUMER_SECRET
#define VESK_EVERNOTE_CONSUMER_SECRET ""
#endif

namespace vesk {

std::expected<EvernoteServiceSettings, EvernoteServiceSettings::Problem>
EvernoteServiceSettings::fromUserDefaults(const UserDefaults &defaults) {
  EvernoteServiceSettings settings;
  QString host = serviceDefault(defaults, kAPIHostKey, kBuiltInHost);
  if (host.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive))
    return std::unexpected(Problem{QStringLiteral("EvernoteAPIHost must not use plain HTTP")});
  if (!host.contains(QStringLiteral("://"))) host.prepend(QStringLiteral("https://"));
  const QUrl url(host, QUrl::StrictMode);
  // Only scheme, host and port may be present: a user part, a query, a fragment or any path other
  // than "/" is refused.
  if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty() ||
      !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() ||
      (!url.path().isEmpty() && url.path() != QStringLiteral("/"))) {
    return std::unexpected(Problem{QStringLiteral("EvernoteAPIHost is not a host name")});
  }
  settings.serviceURL = url.toString(QUrl::RemovePath | QUrl::StripTrailingSlash);
  settings.consumerKey =
      serviceDefault(defaults, kConsumerKeyKey, QStringLiteral(VESK_EVERNOTE_CONSUMER_KEY));
  settings.consumerSecret =
      serviceDefault(defaults, kConsumerSecretKey, QStringLiteral(VESK_EVERNOTE_CONSUMER_SECRET));
  if (settings.consumerKey.isEmpty() || settings.consumerSecret.isEmpty())
    return std::unexpected(Problem{QStringLiteral("no Evernote consumer key and secret")});
  // May be empty; nothing here checks that the file exists.
  settings.caCertificatesFile = defaults.stringForKey(kCACertificatesKey);
  return settings;
}

bool EvernoteServiceSettings::isValidShardId(const QString &shardId) {
  // Anchored at both ends: 1 to 64 characters, each a letter, digit, "_" or "-", so "a/b" and an
  // empty id both fail.
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
  return pattern.match(shardId).hasMatch();
}

}  // namespace vesk
