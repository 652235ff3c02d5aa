/*
 * Serves a loopback HTTP fake that hands out a session through a login redirect, serves a small
 * PNG, and answers signed multipart POSTs to /bestserver.php in XML. The constructor starts the
 * server with handle as its callback, so handle runs for each request and touches mutable shared
 * state only under mMutex; mOptions is fixed at construction and read without the lock. Each POST
 * to /bestserver.php is recorded before its checks run, so tests can inspect rejected requests
 * through requests(). setPublishError and setPostId change what later Stream.publish calls answer.
 */
#include "FakeFacebookService.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QUrl>
#include <QUrlQuery>

#include "FakeMultipart.h"

namespace vesk::test {

namespace {

// Wraps an XML body with the declaration and the XML content type.
HttpResponse xml(const QByteArray &body) {
  HttpResponse response;
  response.headers = {{"Content-Type", "text/xml; charset=utf-8"}};
  response.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body;
  return response;
}

// Builds the error document the client parses, with the numeric code and the message inside
// error_response.
HttpResponse errorResponse(int code, const QByteArray &message) {
  return xml(
      "<error_response xmlns=\"http://api.facebook.com/1.0/\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:schemaLocation=\"http://api.facebook.com/1.0/ "
      "http://api.facebook.com/1.0/facebook.xsd\"><error_code>" +
      QByteArray::number(code) + "</error_code><error_msg>" + message +
      "</error_msg></error_response>");
}

}  // namespace

FakeFacebookService::FakeFacebookService(Options options) : mOptions(std::move(options)) {
  mServer = std::make_unique<LoopbackHttpServer>(
      [this](const HttpRequest &request) { return handle(request); }, mOptions.tls);
}

// Stops the server first, so no request can reach handle while the other members are being
// destroyed.
FakeFacebookService::~FakeFacebookService() { mServer.reset(); }

void FakeFacebookService::setPublishError(std::optional<int> code) {
  std::lock_guard lock(mMutex);
  mPublishError = code;
}

void FakeFacebookService::setPostId(const QString &id) {
  std::lock_guard lock(mMutex);
  mPostId = id;
}

std::vector<FakeFacebookService::Request> FakeFacebookService::requests() const {
  std::lock_guard lock(mMutex);
  return mRequests;
}

// Concatenates each name=value pair in name order, with no separators and without sig itself, then
// appends the secret and returns the lowercase hex MD5; for example {api_key: K, method: M} with
// secret S hashes "api_key=Kmethod=MS".
QString FakeFacebookService::signatureOf(const QMap<QString, QString> &parameters,
                                         const QString &secret) {
  QByteArray text;
  for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {  // QMap: sorted by name
    if (it.key() == QLatin1String("sig")) continue;
    text += it.key().toUtf8() + '=' + it.value().toUtf8();
  }
  text += secret.toUtf8();
  return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

HttpResponse FakeFacebookService::handle(const HttpRequest &request) {
  // Serves a 50 by 50 PNG filled with one colour, which the Users.getInfo answer names as the
  // user's picture.
  if (request.method == "GET" && request.target == "/pic.png") {
    QImage picture(50, 50, QImage::Format_RGB32);
    picture.fill(qRgb(59, 89, 152));
    HttpResponse response;
    QBuffer buffer(&response.body);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    response.headers = {{"Content-Type", "image/png"}};
    return response;
  }
  if (request.method == "GET" && request.target.startsWith("/login.php?")) {
    // The user logs in and allows the application: back to "next" with the session.
    const QUrlQuery query(QString::fromUtf8(request.target.mid(11)));
    const QString next = query.queryItemValue(QStringLiteral("next"), QUrl::FullyDecoded);
    HttpResponse redirect;
    // Refuses with 400 when there is no next URL or the api_key differs from the configured one.
    if (next.isEmpty() || query.queryItemValue(QStringLiteral("api_key")) != mOptions.apiKey) {
      redirect.status = 400;
      redirect.reason = "Bad Request";
      return redirect;
    }
    const QByteArray session = "{\"session_key\":\"" + mOptions.sessionKey.toUtf8() +
                               "\",\"uid\":\"" + mOptions.uid.toUtf8() +
                               "\",\"expires\":0,\"secret\":\"" + mOptions.sessionSecret.toUtf8() +
                               "\",\"sig\":\"0123abcd\"}";
    // Redirects to next with the session as percent-encoded JSON in a session parameter, carrying
    // the configured key, uid and session secret.
    redirect.status = 302;
    redirect.reason = "Found";
    redirect.headers = {
        {"Location", next.toUtf8() + "?session=" + QUrl::toPercentEncoding(session)}};
    return redirect;
  }
  // Anything that is neither of the pages above nor a POST to the REST endpoint gets 404.
  if (request.method != "POST" || !request.target.startsWith("/bestserver.php")) {
    HttpResponse missing;
    missing.status = 404;
    missing.reason = "Not Found";
    return missing;
  }
  const FakeMultipart body = FakeMultipart::parse(request.header("content-type"), request.body);
  Request recorded;
  // Only the multipart string fields count as parameters; a repeated name keeps its last value,
  // since QMap::insert replaces.
  for (const auto &[name, value] : body.strings) recorded.parameters.insert(name, value);
  recorded.method = recorded.parameters.value("method");
  const QString sig = recorded.parameters.value("sig");
  // The application secret is tried first, then the session secret; signedWith records which
  // matched and stays empty when neither does.
  if (sig == signatureOf(recorded.parameters, mOptions.appSecret)) {
    recorded.signatureValid = true;
    recorded.signedWith = QStringLiteral("application");
  } else if (sig == signatureOf(recorded.parameters, mOptions.sessionSecret)) {
    recorded.signatureValid = true;
    recorded.signedWith = QStringLiteral("session");
  }
  // Recording happens before any check, so malformed or rejected requests appear in requests()
  // too.
  std::lock_guard lock(mMutex);
  mRequests.push_back(recorded);
  // The checks run in a fixed order: malformed body, api key, signature, then the per-method
  // rules.
  if (!body.error.isEmpty()) return errorResponse(100, "Malformed body");
  if (recorded.parameters.value("api_key") != mOptions.apiKey)
    return errorResponse(101, "Invalid API key");
  if (!recorded.signatureValid) return errorResponse(104, "Incorrect signature");
  if (recorded.method == QLatin1String("Users.getInfo")) {
    // Users.getInfo must be signed with the application secret; a session-signed call is refused
    // even though its signature is valid.
    if (recorded.signedWith != QLatin1String("application"))
      return errorResponse(104, "Incorrect signature");
    // The picture URL is built from the request's own scheme and Host header, so it points back at
    // this server.
    const QString host = (request.secure ? QStringLiteral("https://") : QStringLiteral("http://")) +
                         QString::fromLatin1(request.header("host"));
    return xml(
        "<Users_getInfo_response xmlns=\"http://api.facebook.com/1.0/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"http://api.facebook.com/1.0/ "
        "http://api.facebook.com/1.0/facebook.xsd\" list=\"true\"><user><uid>" +
        recorded.parameters.value("uids").toUtf8() + "</uid><name>Ann</name><pic_square>" +
        (host + QStringLiteral("/pic.png")).toUtf8() +
        "</pic_square></user></Users_getInfo_response>");
  }
  if (recorded.method == QLatin1String("Stream.publish")) {
    // Stream.publish needs a session signature and the configured session key.
    if (recorded.signedWith != QLatin1String("session") ||
        recorded.parameters.value("session_key") != mOptions.sessionKey) {
      return errorResponse(102, "Session key invalid or no longer valid");
    }
    // An injected publish error answers the chosen code with a fixed message.
    if (mPublishError)
      return errorResponse(*mPublishError, "The user hasn't authorized the application");
    return xml(
        "<Stream_publish_response xmlns=\"http://api.facebook.com/1.0/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"http://api.facebook.com/1.0/ "
        "http://api.facebook.com/1.0/facebook.xsd\">" +
        mPostId.toUtf8() + "</Stream_publish_response>");
  }
  // Any other method, including an absent one, gets code 3.
  return errorResponse(3, "Unknown method");
}

}  // namespace vesk::test
