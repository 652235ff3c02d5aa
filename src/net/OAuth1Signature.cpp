/*
 * Implements the signing steps in dependency order. percentEncode feeds signingKey, baseStringUri
 * and signatureBaseString, and hmacSha1Base64 signs their output. signedProtocolParameters
 * assembles the oauth_* list, signs it together with the request's own parameters, and appends the
 * signature. authorizationHeader then formats that list. The nonce and timestamp are arguments
 * rather than being made inside, so fixed values always give the same signature.
 */
#include "net/OAuth1Signature.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <algorithm>

namespace vesk::OAuth1 {

QString percentEncode(const QString &text) {
  // QUrl leaves exactly the unreserved set alone when given no extra characters.
  return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Text and key are both signed as UTF-8. The 20-byte SHA-1 digest becomes 28 Base64 characters.
QString hmacSha1Base64(const QString &text, const QString &key) {
  return QString::fromLatin1(
      QMessageAuthenticationCode::hash(text.toUtf8(), key.toUtf8(), QCryptographicHash::Sha1)
          .toBase64());
}

QString signingKey(const QString &consumerSecret, const QString &tokenSecret) {
  // With secret "a b" and no token, the key is "a%20b&".
  return percentEncode(consumerSecret) + u'&' + percentEncode(tokenSecret);
}

QString baseStringUri(const QUrl &url) {
  const QString scheme = url.scheme().toLower();
  QString uri = scheme + QStringLiteral("://") + url.host(QUrl::FullyEncoded).toLower();
  const int port = url.port();
  const bool defaultPort =
      port == -1 || (scheme == u"http" && port == 80) || (scheme == u"https" && port == 443);
  if (!defaultPort) uri += u':' + QString::number(port);
  const QString path = url.path(QUrl::FullyEncoded);
  return uri + (path.isEmpty() ? QStringLiteral("/") : path);
}

QString signatureBaseString(const QString &method, const QUrl &url, const Parameters &parameters) {
  Parameters encoded;
  encoded.reserve(parameters.size());
  for (const auto &[name, value] : parameters) {
    // Dropping an existing oauth_signature makes a list that already carries one produce the same
    // base string.
    if (name != u"oauth_signature") encoded.emplace_back(percentEncode(name), percentEncode(value));
  }
  // Encoded texts are ASCII, so comparing UTF-16 units is comparing bytes, as the RFC sorts.
  std::ranges::sort(encoded);
  QString normalized;
  for (const auto &[name, value] : encoded) {
    if (!normalized.isEmpty()) normalized += u'&';
    normalized += name + u'=' + value;
  }
  // The normalised string is encoded again here, so its '=' and '&' become %3D and %26.
  return method.toUpper() + u'&' + percentEncode(baseStringUri(url)) + u'&' +
         percentEncode(normalized);
}

QString makeNonce() {
  QString nonce;
  for (int i = 0; i < 4; ++i)
    nonce += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QChar(u'0'));
  return nonce;
}

QString currentTimestamp() { return QString::number(QDateTime::currentSecsSinceEpoch()); }

Parameters signedProtocolParameters(const QString &method, const QUrl &url,
                                    const Parameters &requestParameters,
                                    const Credentials &credentials, const QString &nonce,
                                    const QString &timestamp, const Parameters &extraProtocol) {
  Parameters protocol{{QStringLiteral("oauth_consumer_key"), credentials.consumerKey},
                      {QStringLiteral("oauth_nonce"), nonce},
                      {QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1")},
                      {QStringLiteral("oauth_timestamp"), timestamp}};
  // Before a token is granted, oauth_token is omitted, while the empty token secret still ends the
  // key with "&".
  if (!credentials.token.isEmpty())
    protocol.emplace_back(QStringLiteral("oauth_token"), credentials.token);
  protocol.emplace_back(QStringLiteral("oauth_version"), QStringLiteral("1.0"));
  protocol.insert(protocol.end(), extraProtocol.begin(), extraProtocol.end());

  // The signature covers the request parameters too, but only the protocol list is returned.
  Parameters all = requestParameters;
  all.insert(all.end(), protocol.begin(), protocol.end());
  const QString signature =
      hmacSha1Base64(signatureBaseString(method, url, all),
                     signingKey(credentials.consumerSecret, credentials.tokenSecret));
  // The signature is appended after signing, so it is never part of its own base string.
  protocol.emplace_back(QStringLiteral("oauth_signature"), signature);
  return protocol;
}

QString authorizationHeader(const Parameters &protocolParameters) {
  QString header = QStringLiteral("OAuth ");
  bool first = true;
  for (const auto &[name, value] : protocolParameters) {
    if (!first) header += QStringLiteral(", ");
    first = false;
    // Encoding the Base64 signature turns its '+', '/' and '=' into %2B, %2F and %3D.
    header += percentEncode(name) + QStringLiteral("=\"") + percentEncode(value) + u'"';
  }
  return header;
}

}  // namespace vesk::OAuth1
