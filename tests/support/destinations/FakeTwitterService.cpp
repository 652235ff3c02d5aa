/*
 * Serves a fake OAuth 1.0a API and a link-shortening endpoint on a loopback HTTP server. handle
 * splits each incoming request into its path and its decoded query and form parameters, asks route
 * for the answer, then appends the record to the request log under the mutex. route answers the
 * shorten call and the picture without any signature. Every other path needs an OAuth header whose
 * HMAC-SHA1 signature matches one rebuilt from the method, scheme, Host header, path and sorted
 * encoded parameters. After that, the token steps return the configured replies and the status and
 * credential calls demand the configured access token.
 */
#include "FakeTwitterService.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QMessageAuthenticationCode>
#include <QUrl>
#include <algorithm>

namespace vesk::test {

namespace {

// Form encoding writes a space as '+', so pluses become spaces before percent-decoding, and a
// literal plus that arrives as %2B survives: "a+b%2Bc" gives "a b+c".
QString decode(const QByteArray &text) {
  QByteArray spaced = text;
  spaced.replace('+', ' ');
  return QUrl::fromPercentEncoding(spaced);
}

// name=value pairs of a query or form body, decoded, in order.
std::vector<std::pair<QString, QString>> formPairs(const QByteArray &text) {
  std::vector<std::pair<QString, QString>> pairs;
  // Empty text gives no pairs, because splitting it would yield one empty piece and record a
  // nameless parameter.
  if (text.isEmpty()) return pairs;
  for (const QByteArray &piece : text.split('&')) {
    const qsizetype equals = piece.indexOf('=');
    // A piece without '=' such as "flag" gives the name "flag" with an empty value; only the first
    // '=' separates, so "a=b=c" gives the value "b=c".
    if (equals < 0) {
      pairs.emplace_back(decode(piece), QString());
    } else {
      pairs.emplace_back(decode(piece.left(equals)), decode(piece.mid(equals + 1)));
    }
  }
  return pairs;
}

// The Authorization header's parameters: OAuth name="value", ... (realm left out).
std::optional<std::vector<std::pair<QString, QString>>> headerPairs(const QByteArray &header) {
  // Anything that does not begin with exactly "OAuth " and one space is rejected whole, and route
  // then reports it as a missing header.
  if (!header.startsWith("OAuth ")) return std::nullopt;
  std::vector<std::pair<QString, QString>> pairs;
  for (QByteArray piece : header.mid(6).split(',')) {
    piece = piece.trimmed();
    const qsizetype equals = piece.indexOf('=');
    // Each piece must read name="value". One bare or unquoted value makes the whole header
    // unusable, rather than skipping just that piece.
    if (equals < 0 || !piece.endsWith('"') || piece.at(equals + 1) != '"') return std::nullopt;
    const QString name = decode(piece.left(equals));
    // realm stays out of the signature base, and skipping it here also keeps it out of the
    // recorded oauth map.
    if (name == QLatin1String("realm")) continue;
    // The slice drops the '=' and both quotes. For oauth_nonce="ab" (size 16, '=' at 11) it takes
    // 16-11-3 = 2 characters from index 13, which is "ab". Header values are only percent-decoded,
    // with no plus-to-space step.
    pairs.emplace_back(name,
                       QUrl::fromPercentEncoding(piece.mid(equals + 2, piece.size() - equals - 3)));
  }
  return pairs;
}

// The reason is "OK" only for 200; every other status reads "Error".
HttpResponse reply(int status, const QByteArray &body, const QByteArray &type = "text/plain") {
  HttpResponse response;
  response.status = status;
  response.reason = status == 200 ? "OK" : "Error";
  response.headers = {{"Content-Type", type}};
  response.body = body;
  return response;
}

// Escapes markup characters so that inserted paths, statuses and URLs cannot break the XML
// answers.
QByteArray xmlText(const QString &text) { return text.toHtmlEscaped().toUtf8(); }

}  // namespace

// Works on the UTF-8 bytes and keeps only letters, digits and -._~ as they are. Every other byte
// becomes uppercase %XX, so "a b/é" gives "a%20b%2F%C3%A9".
QString FakeTwitterService::encode(const QString &value) {
  QString out;
  for (const char byte : value.toUtf8()) {
    const auto c = static_cast<unsigned char>(byte);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += QLatin1Char(static_cast<char>(c));
    } else {
      // The width of 2 with '0' padding keeps two digits for bytes below 16, so a newline becomes
      // "%0A".
      out += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    }
  }
  return out;
}

// The handler calls back into this object, so the server is created only once mOptions is in
// place.
FakeTwitterService::FakeTwitterService(Options options) : mOptions(std::move(options)) {
  mServer = std::make_unique<LoopbackHttpServer>(
      [this](const HttpRequest &request) { return handle(request); }, mOptions.tls);
}

// The server is released before any other member, so its handler, which uses them, is gone first.
FakeTwitterService::~FakeTwitterService() { mServer.reset(); }

void FakeTwitterService::setRequestTokenReply(const QByteArray &value) {
  std::lock_guard lock(mMutex);
  mRequestTokenReply = value;
}
void FakeTwitterService::setPin(const QString &pin) {
  std::lock_guard lock(mMutex);
  mPin = pin;
}
void FakeTwitterService::setAccessTokenReply(const QByteArray &value) {
  std::lock_guard lock(mMutex);
  mAccessTokenReply = value;
}
void FakeTwitterService::setAccessToken(const QString &token, const QString &secret) {
  std::lock_guard lock(mMutex);
  mAccessToken = token;
  mAccessSecret = secret;
}
void FakeTwitterService::setStatusFailure(std::optional<int> httpStatus) {
  std::lock_guard lock(mMutex);
  mStatusFailure = httpStatus;
}
void FakeTwitterService::setCredentialsRefusedInBody(bool refused) {
  std::lock_guard lock(mMutex);
  mCredentialsRefusedInBody = refused;
}
void FakeTwitterService::setShortUrl(const QString &url) {
  std::lock_guard lock(mMutex);
  mShortUrl = url;
}

// Hands back a copy, so callers can read it while the server goes on appending.
std::vector<FakeTwitterService::Request> FakeTwitterService::requests() const {
  std::lock_guard lock(mMutex);
  return mRequests;
}

// Matches the path without its query, filtering a locked copy.
std::vector<FakeTwitterService::Request> FakeTwitterService::requestsTo(const QString &path) const {
  std::vector<Request> found;
  for (const Request &request : requests())
    if (request.path == path) found.push_back(request);
  return found;
}

std::vector<QString> FakeTwitterService::statuses() const {
  std::lock_guard lock(mMutex);
  return mStatuses;
}

// "RT" is accepted with the secret "RTS" whatever mRequestTokenReply says. route calls this with
// mMutex already held, so it takes no lock itself.
std::optional<QString> FakeTwitterService::tokenSecretFor(const QString &token) const {
  if (token == QLatin1String("RT")) return QStringLiteral("RTS");
  if (token == mAccessToken) return mAccessSecret;
  return std::nullopt;
}

HttpResponse FakeTwitterService::handle(const HttpRequest &request) {
  Request recorded;
  recorded.method = request.method;
  // Splits at the first '?': before it is the path as sent, escapes kept, and after it is the
  // query.
  const qsizetype question = request.target.indexOf('?');
  recorded.path = QString::fromUtf8(question < 0 ? request.target : request.target.left(question));
  std::vector<std::pair<QString, QString>> parameters =
      formPairs(question < 0 ? QByteArray() : request.target.mid(question + 1));
  // Only form bodies add parameters; any other body type adds nothing to the record or to the
  // signature base.
  if (request.header("content-type").startsWith("application/x-www-form-urlencoded")) {
    const auto body = formPairs(request.body);
    parameters.insert(parameters.end(), body.begin(), body.end());
  }
  // QMap::insert replaces, so a repeated name keeps only its last value, and only that value
  // enters the signature base.
  for (const auto &[name, value] : parameters) recorded.parameters.insert(name, value);
  // route takes the mutex itself, so the record is stored only after route returns, already
  // carrying the signature result.
  HttpResponse response = route(recorded, request);
  std::lock_guard lock(mMutex);
  mRequests.push_back(recorded);
  return response;
}

HttpResponse FakeTwitterService::route(Request &recorded, const HttpRequest &request) {
  // The lock is held through the whole routing, so setters wait until the current answer is built.
  std::unique_lock lock(mMutex);
  const QString &path = recorded.path;
  if (path == QLatin1String("/shorten")) {
    const auto &p = recorded.parameters;
    // Every failed check gives the error XML with HTTP 200 rather than an HTTP error. longUrl must
    // parse strictly and have a scheme.
    if (request.method != "GET" || p.value("version") != "2.0.1" || p.value("format") != "xml" ||
        p.value("login") != "holvanevesk" || p.value("apiKey") != mOptions.bitlyKey ||
        QUrl(p.value("longUrl"), QUrl::StrictMode).scheme().isEmpty()) {
      return reply(200,
                   "<bitly><errorCode>203</errorCode><errorMessage>You must be authenticated"
                   "</errorMessage><statusCode>ERROR</statusCode></bitly>",
                   "text/xml");
    }
    // With an empty short URL, the answer is still OK but has no results element.
    const QByteArray results =
        mShortUrl.isEmpty() ? QByteArray()
                            : "<results><nodeKeyVal><userHash>q1</userHash><shortUrl>" +
                                  xmlText(mShortUrl) + "</shortUrl><nodeKey>" +
                                  xmlText(p.value("longUrl")) + "</nodeKey></nodeKeyVal></results>";
    return reply(200,
                 "<bitly><errorCode>0</errorCode><errorMessage></errorMessage>" + results +
                     "<statusCode>OK</statusCode></bitly>",
                 "text/xml");
  }
  // Any request here gets a freshly encoded 73×73 single-colour PNG without a signature check.
  // verify_credentials points its profile image at this path.
  if (path == QLatin1String("/pic.png")) {
    QImage picture(73, 73, QImage::Format_RGB32);
    picture.fill(qRgb(29, 161, 242));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return reply(200, png, "image/png");
  }

  // Every API call is signed: check it as the service does.
  const auto header = headerPairs(request.header("authorization"));
  if (!header) {
    recorded.signatureProblem = QStringLiteral("no OAuth header");
    return reply(401, "<hash><error>Could not authenticate you.</error></hash>", "text/xml");
  }
  std::vector<std::pair<QString, QString>> all;
  QString signature;
  // The signature itself is recorded but kept out of the base; every other header parameter joins
  // it.
  for (const auto &[name, value] : *header) {
    recorded.oauth.insert(name, value);
    if (name == QLatin1String("oauth_signature")) {
      signature = value;
    } else {
      all.emplace_back(name, value);
    }
  }
  // Query and form parameters follow the header's. Everything is encoded before sorting by name
  // and then by value as text, so the values "10" and "2" sort as "10", "2".
  for (auto it = recorded.parameters.cbegin(); it != recorded.parameters.cend(); ++it)
    all.emplace_back(it.key(), it.value());
  std::vector<std::pair<QString, QString>> encoded;
  for (const auto &[name, value] : all) encoded.emplace_back(encode(name), encode(value));
  std::sort(encoded.begin(), encoded.end());
  QString normalized;
  for (const auto &[name, value] : encoded) {
    if (!normalized.isEmpty()) normalized += QLatin1Char('&');
    normalized += name + QLatin1Char('=') + value;
  }
  const QString scheme = request.secure ? QStringLiteral("https") : QStringLiteral("http");
  // Uses the lower-cased Host header, port included, and the path as sent without its query, so a
  // client that signs another host spelling or port fails.
  const QString baseUri = scheme + QStringLiteral("://") + request.header("host").toLower() + path;
  // The encoded parameter string is encoded again, so its own '&' and '=' become %26 and %3D
  // inside the base.
  const QString base = QString::fromLatin1(request.method) + QLatin1Char('&') + encode(baseUri) +
                       QLatin1Char('&') + encode(normalized);
  const QString token = recorded.oauth.value("oauth_token");
  // With no oauth_token, as at the request-token step, the token secret is empty and the key ends
  // in "&".
  const std::optional<QString> tokenSecret =
      token.isEmpty() ? std::optional<QString>(QString()) : tokenSecretFor(token);
  // oauth_version may be absent, counting as "1.0". Nonce and timestamp only need to be non-empty
  // and are not checked for reuse or age.
  if (recorded.oauth.value("oauth_consumer_key") != mOptions.consumerKey ||
      recorded.oauth.value("oauth_signature_method") != "HMAC-SHA1" ||
      recorded.oauth.value("oauth_version", "1.0") != "1.0" ||
      recorded.oauth.value("oauth_nonce").isEmpty() ||
      recorded.oauth.value("oauth_timestamp").isEmpty()) {
    recorded.signatureProblem = QStringLiteral("bad protocol parameters");
  } else if (!tokenSecret) {
    recorded.signatureProblem = QStringLiteral("unknown token");
  } else {
    const QByteArray key =
        (encode(mOptions.consumerSecret) + QLatin1Char('&') + encode(*tokenSecret)).toUtf8();
    const QByteArray expected =
        QMessageAuthenticationCode::hash(base.toUtf8(), key, QCryptographicHash::Sha1).toBase64();
    // The expected value is compared as base64 text with the header's percent-decoded signature.
    if (expected == signature.toLatin1()) {
      recorded.signatureValid = true;
    } else {
      recorded.signatureProblem = QStringLiteral("signature mismatch");
    }
  }
  // Every signature failure gives the same 401 naming the path; only signatureProblem tells them
  // apart.
  if (!recorded.signatureValid) {
    return reply(401,
                 "<hash><request>" + xmlText(path) +
                     "</request><error>Could not authenticate you.</error></hash>",
                 "text/xml");
  }

  if (path == QLatin1String("/oauth/request_token") && request.method == "GET") {
    // The request-token step must carry no token and must use the callback "oob".
    if (!token.isEmpty() || recorded.oauth.value("oauth_callback") != "oob") {
      return reply(401, "Callback URL not approved");
    }
    return reply(200, mRequestTokenReply);
  }
  if (path == QLatin1String("/oauth/access_token") && request.method == "POST") {
    // The verifier must equal the configured PIN and the token must be "RT".
    if (token != QLatin1String("RT") || recorded.oauth.value("oauth_verifier") != mPin) {
      return reply(401, "Invalid oauth_verifier parameter");
    }
    return reply(200, mAccessTokenReply);
  }
  // From here on only the configured access token works; a correct signature made with "RT" is
  // still refused.
  if (token != mAccessToken) {
    return reply(401, "<hash><error>Invalid / expired Token</error></hash>", "text/xml");
  }
  if (path == QLatin1String("/statuses/update.xml") && request.method == "POST") {
    // The configured failure status comes with an HTML body, and the status text is not stored.
    if (mStatusFailure) return reply(*mStatusFailure, "<html>Bad Gateway</html>", "text/html");
    const QString status = recorded.parameters.value("status");
    mStatuses.push_back(status);
    // Status ids start at 111 and grow by one with each stored post.
    const int id = mNextStatusId++;
    return reply(
        200,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<status><created_at>Thu Apr 01 15:30:00 "
        "+0000 2010</created_at><id>" +
            QByteArray::number(id) + "</id><text>" + xmlText(status) +
            "</text><user><id>43</id><name>Bob</name><screen_name>bob"
            "</screen_name></user></status>",
        "application/xml");
  }
  if (path == QLatin1String("/account/verify_credentials.xml") && request.method == "GET") {
    if (mCredentialsRefusedInBody) {
      return reply(200,
                   "<hash><request>/account/verify_credentials.xml</request><error>Could not "
                   "authenticate you.</error></hash>",
                   "application/xml");
    }
    // The image URL is built from the request's own scheme and Host, so it points back at this
    // server's /pic.png.
    return reply(
        200,
        "<user><id>43</id><name>Bob</name><screen_name>bob</screen_name><profile_image_url>" +
            xmlText(scheme + QStringLiteral("://") + request.header("host") +
                    QStringLiteral("/pic.png")) +
            "</profile_image_url></user>",
        "application/xml");
  }
  // A signed request to an unknown path, or with the wrong method, gets 404.
  return reply(404, "Not found");
}

}  // namespace vesk::test
