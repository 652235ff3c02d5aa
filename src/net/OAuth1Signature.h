#pragma once

#include <QString>
#include <QUrl>
#include <utility>
#include <vector>

// OAuth 1.0 request signing with HMAC-SHA1 (RFC 5849), shared by the services that sign their
// calls this way. Pure functions: any thread.
namespace vesk::OAuth1 {

using Parameters = std::vector<std::pair<QString, QString>>;

// RFC 3986 percent-encoding of the UTF-8 bytes: everything but ALPHA, DIGIT, '-', '.', '_', '~',
// with upper-case hexadecimal digits (section 3.6).
QString percentEncode(const QString &text);

// HMAC-SHA1 of the text under the key, as Base64 text (section 3.4.2).
QString hmacSha1Base64(const QString &text, const QString &key);

// The HMAC-SHA1 key: the encoded consumer secret, "&", the encoded token secret (which may be
// empty: the key then ends with "&").
QString signingKey(const QString &consumerSecret, const QString &tokenSecret);

// The base string URI (section 3.4.1.2): scheme and host in lower case, the port only when it is
// not the scheme's default, the path; never the query or fragment.
QString baseStringUri(const QUrl &url);

// The signature base string (section 3.4.1): the upper-case method, the encoded base string URI
// and the encoded normalised parameters (each name and value encoded, sorted by name and then by
// value, joined as name=value with "&"). `parameters` are every parameter the request carries
// (query, form body, the oauth_* ones), decoded; "oauth_signature" is left out.
QString signatureBaseString(const QString &method, const QUrl &url, const Parameters &parameters);

struct Credentials {
  QString consumerKey;
  QString consumerSecret;
  QString token;        // empty before a token is granted
  QString tokenSecret;  // likewise
};

// A fresh nonce: 32 random hexadecimal digits.
QString makeNonce();
// Seconds since the epoch, as text.
QString currentTimestamp();

// The protocol parameters of one request, signed: oauth_consumer_key, oauth_nonce,
// oauth_signature_method ("HMAC-SHA1"), oauth_timestamp, oauth_token (when there is one),
// oauth_version ("1.0"), then `extraProtocol` (oauth_callback, oauth_verifier...), then
// oauth_signature. `requestParameters` are the query and form parameters the request also sends.
Parameters signedProtocolParameters(const QString &method, const QUrl &url,
                                    const Parameters &requestParameters,
                                    const Credentials &credentials, const QString &nonce,
                                    const QString &timestamp, const Parameters &extraProtocol = {});

// The Authorization header's value for signed protocol parameters:
// `OAuth name="value", ...`, names and values encoded (section 3.5.1).
QString authorizationHeader(const Parameters &protocolParameters);

}  // namespace vesk::OAuth1
