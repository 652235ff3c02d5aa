/*
 * Parses the form-encoded replies of the token calls into request and access tokens. Both parsers
 * go through formPieces, which builds a key-to-value hash from the body. Each parser returns
 * nothing when a key it needs is missing.
 */
#include "destinations/twitter/TwitterTokens.h"

#include <QHash>
#include <QStringList>
#include <QUrl>

namespace vesk {

namespace {

// The reply's key=value pieces, a later key replacing an earlier one. Values are percent-decoded
// (form encoding), which leaves the services' plain tokens as they are.
QHash<QString, QString> formPieces(const QString &body) {
  QHash<QString, QString> pieces;
  // Trimming first keeps a trailing newline out of the last value.
  for (const QString &piece : body.trimmed().split(QLatin1Char('&'))) {
    // The split is at every "=". A piece with none is skipped, and for "a=b=c" the key is "a" and
    // the value "c".
    const QStringList parts = piece.split(QLatin1Char('='));
    if (parts.size() < 2) continue;
    pieces.insert(parts.first(), QUrl::fromPercentEncoding(parts.last().toUtf8()));
  }
  return pieces;
}

}  // namespace

std::optional<TwitterRequestToken> TwitterRequestToken::fromHTTPResponseBody(const QString &body) {
  const QHash<QString, QString> pieces = formPieces(body);
  const auto token = pieces.constFind(QStringLiteral("oauth_token"));
  const auto secret = pieces.constFind(QStringLiteral("oauth_token_secret"));
  // An empty secret is still accepted; only the token itself must be non-empty.
  if (token == pieces.cend() || secret == pieces.cend() || token->isEmpty()) return std::nullopt;
  return TwitterRequestToken(*token, *secret);
}

std::optional<TwitterAccessToken> TwitterAccessToken::accessTokenWithHTTPResponse(
    const QString &body) {
  const QHash<QString, QString> pieces = formPieces(body);
  const QStringList keys{QStringLiteral("oauth_token"), QStringLiteral("oauth_token_secret"),
                         QStringLiteral("user_id"), QStringLiteral("screen_name")};
  for (const QString &key : keys) {
    // Only presence is checked, so empty values for any of the four keys are accepted.
    if (!pieces.contains(key)) return std::nullopt;
  }
  return TwitterAccessToken(pieces.value(keys[0]), pieces.value(keys[1]), pieces.value(keys[2]),
                            pieces.value(keys[3]));
}

}  // namespace vesk
