/*
 * Performs the Twitter service calls, blocking the calling thread. Every call goes through
 * signedCall, which signs a GET or POST to the API host under OAuth 1 with the consumer
 * credentials and an optional token. It runs the request through HttpExchange with a timeout, a
 * deadline and the stop token, and returns the end state and body as a Reply. Each public call
 * parses the body (form-encoded tokens or XML) and makes at most one report to the delegate, which
 * is looked up only after the network work; when none is found, the call ends silently. Failures
 * become TwitterError values with localized text.
 */
#include "destinations/twitter/TwitterServerProxy.h"

#include <QUrl>
#include <QUrlQuery>
#include <chrono>

#include "core/Localization.h"
#include "destinations/twitter/TwitterXML.h"
#include "log/HVLog.h"
#include "net/HttpExchange.h"
#include "widgets/DesktopLinks.h"

namespace vesk {

namespace {

// Joins each pair as name=value with "&", both sides percent-encoded, in the container's order;
// example: {a: "1", b: "2"} gives "a=1&b=2", and an empty set gives an empty array.
QByteArray formEncode(const OAuth1::Parameters &parameters) {
  QByteArray encoded;
  for (const auto &[name, value] : parameters) {
    if (!encoded.isEmpty()) encoded += '&';
    encoded +=
        OAuth1::percentEncode(name).toLatin1() + '=' + OAuth1::percentEncode(value).toLatin1();
  }
  return encoded;
}

TwitterError twitterError(int code, const char *description, const char *suggestion,
                          const TransferEnd &transfer) {
  // Both texts go through localizableText; the transfer's end state is kept with them.
  return {code, localizableText(description), localizableText(suggestion), transfer};
}

}  // namespace

TwitterServerProxy::TwitterServerProxy(std::weak_ptr<TwitterServerProxyDelegate> delegate,
                                       TwitterServiceSettings settings)
    : mDelegate(std::move(delegate)), mSettings(std::move(settings)) {}

// The code -1 marks an error that carries no HTTP status.
TwitterError TwitterServerProxy::errorForUnexpectedServerResponse(const TransferEnd &transfer) {
  HVLogWithPrefix(LogCategory::Sharing, "in errorForUnexpectedServerResponse");
  return twitterError(-1, "Vesk cannot connect to Twitter.",
                      "Vesk isn't sure what happened, but Twitter could not be reached.", transfer);
}

TwitterError TwitterServerProxy::twitterErrorForHTTPResponseCode(const TransferEnd &transfer) {
  // Only the named statuses get their own advice; any other status gets the generic text.
  const int status = int(transfer.httpStatus);
  HVLogWithPrefix(LogCategory::Sharing, "in twitterErrorForHTTPResponseCode: %d", status);
  switch (status) {
    case kUseProxy:
      return twitterError(status, "Vesk cannot connect to Twitter.",
                          "Try checking your proxy settings.", transfer);
    case kUnauthorized:
      return twitterError(status, "Vesk is not authorized to connect to Twitter.",
                          "Please reconfigure your Twitter button to reauthenticate Vesk",
                          transfer);
    case kInternalError:
    case kBadGateway:
    case kServiceUnavailable:
      return twitterError(status, "Vesk cannot connect to Twitter.",
                          "Try checking your Internet connection.", transfer);
    default:
      return errorForUnexpectedServerResponse(transfer);
  }
}

TwitterError TwitterServerProxy::Reply::error() const {
  // A transfer that completed is judged by its HTTP status; one that never completed gets the
  // generic error.
  return completed() ? twitterErrorForHTTPResponseCode(end) : errorForUnexpectedServerResponse(end);
}

// Form parameters are signed and sent (in the query for GET, in the body for POST); extraProtocol
// values such as oauth_callback or oauth_verifier are signed but travel only in the Authorization
// header. A null token signs with an empty token and secret, as the request-token step needs.
TwitterServerProxy::Reply TwitterServerProxy::signedCall(const QString &method, const QString &path,
                                                         const OAuth1::Parameters &parameters,
                                                         const TwitterTokenBase *token,
                                                         const OAuth1::Parameters &extraProtocol) {
  const bool post = method == QLatin1String("POST");
  QUrl url(QStringLiteral("https://%1%2").arg(mSettings.apiHost, path));
  const OAuth1::Credentials credentials{mSettings.consumerKey, mSettings.consumerSecret,
                                        token ? token->oAuthToken() : QString(),
                                        token ? token->oAuthTokenSecret() : QString()};
  // A fresh nonce and timestamp are made for every call.
  const OAuth1::Parameters protocol =
      OAuth1::signedProtocolParameters(method, url, parameters, credentials, OAuth1::makeNonce(),
                                       OAuth1::currentTimestamp(), extraProtocol);

  HttpExchange::Request request;
  QByteArray target = url.toEncoded();
  // The signature was computed over the bare url and the parameters, so the query string is added
  // only now, from the same parameters.
  if (!post && !parameters.empty()) target += '?' + formEncode(parameters);
  request.url = target;
  if (post) request.method = HttpExchange::Method::Post;
  if (post)
    request.plainBody = HttpExchange::Request::PlainBody{formEncode(parameters), "application/x-www-form-urlencoded"};
  request.headers.append("Authorization: " + OAuth1::authorizationHeader(protocol).toUtf8());
  request.timeOutSeconds = kTimeOutSeconds;
  // The deadline bounds the whole exchange from this moment.
  request.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kTimeLimitSeconds);
  request.caCertificatesFile = mSettings.caCertificatesFile;
  request.stop = mStop;
  // The address carries no secret: the token travels in the header.
  HVLogWithPrefix(LogCategory::Sharing, "twitter: %s %s", qUtf8Printable(method),
                  qUtf8Printable(path));
  const HttpExchange::Result result = HttpExchange::perform(request);
  Reply reply;
  reply.end = TransferEnd::of(result);
  reply.body = result.reply;
  // Only the path and the failure text are logged, never the body.
  if (!reply.completed()) {
    HVLogWithPrefix(LogCategory::Sharing | LogCategory::Error, "twitter: %s failed: %s",
                    qUtf8Printable(path), qUtf8Printable(result.failure));
  }
  return reply;
}

QString TwitterServerProxy::authorizationURL(const TwitterRequestToken &token) const {
  // Only the token: its secret signs the next step and must not reach the browser or its history.
  return QStringLiteral("https://%1/oauth/authorize?oauth_token=%2")
      .arg(mSettings.webHost, OAuth1::percentEncode(token.oAuthToken()));
}

void TwitterServerProxy::requestRequestTokenAndDirectUserToLoginPage() {
  const Reply reply =
      signedCall(QStringLiteral("GET"), QStringLiteral("/oauth/request_token"), {}, nullptr,
                 {{QStringLiteral("oauth_callback"), QStringLiteral("oob")}});
  std::optional<TwitterRequestToken> token;
  if (reply.succeeded()) {
    token = TwitterRequestToken::fromHTTPResponseBody(QString::fromUtf8(reply.body));
  }
  // A failed call and an unparsable body alike get the generic error.
  if (!token) {
    if (auto target = delegate())
      target->requestTokenCallFailedWithError(errorForUnexpectedServerResponse(reply.end));
    return;
  }
  // The browser is opened from this thread before the delegate hears of the token.
  DesktopLinks::openWebPage(QUrl(authorizationURL(*token)));
  if (auto target = delegate()) target->requestTokenCallSucceededWithRequestToken(*token);
}

void TwitterServerProxy::verifyPin(const QString &pin, const TwitterRequestToken &requestToken) {
  const Reply reply = signedCall(QStringLiteral("POST"), QStringLiteral("/oauth/access_token"), {},
                                 &requestToken, {{QStringLiteral("oauth_verifier"), pin}});
  std::optional<TwitterAccessToken> token;
  if (reply.succeeded()) {
    token = TwitterAccessToken::accessTokenWithHTTPResponse(QString::fromUtf8(reply.body));
  }
  auto target = delegate();
  if (!target) return;
  if (token) {
    target->accessTokenCallSucceededWithAccessToken(*token);
  } else {
    target->accessTokenCallFailedWithError(errorForUnexpectedServerResponse(reply.end));
  }
}

void TwitterServerProxy::tweet(const QString &text, const TwitterAccessToken &accessToken) {
  const Reply reply = signedCall(QStringLiteral("POST"), QStringLiteral("/statuses/update.xml"),
                                 {{QStringLiteral("status"), text}}, &accessToken);
  auto target = delegate();
  if (!target) return;
  if (!reply.succeeded()) {
    target->tweetCallFailedWithError(reply.error());
    return;
  }
  // The last status/id and status/user/screen_name texts are taken; both must be present and
  // non-empty.
  const std::optional<HVNRESTXML::Document> document = HVNRESTXML::parse(reply.body);
  std::optional<QString> statusId, screenName;
  if (document) {
    statusId = TwitterXML::lastText(*document, {QStringLiteral("status"), QStringLiteral("id")});
    screenName = TwitterXML::lastText(*document, {QStringLiteral("status"), QStringLiteral("user"),
                                                  QStringLiteral("screen_name")});
  }
  if (!statusId || !screenName || statusId->isEmpty() || screenName->isEmpty()) {
    target->tweetCallFailedWithError(errorForUnexpectedServerResponse(reply.end));
    return;
  }
  target->tweetCallSucceededWithURLString(
      QStringLiteral("http://%1/%2/status/%3")
          .arg(mSettings.webHost, QString::fromUtf8(QUrl::toPercentEncoding(*screenName)),
               QString::fromUtf8(QUrl::toPercentEncoding(*statusId))));
}

QImage TwitterServerProxy::loadPicture(const QString &address) {
  const QUrl url(address);
  // Only absolute http and https addresses are fetched; anything else gives a null image with no
  // request made.
  if (!url.isValid() ||
      (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
    return {};
  }
  HttpExchange::Request request;
  request.url = url.toEncoded();
  request.timeOutSeconds = kTimeOutSeconds;
  request.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kTimeLimitSeconds);
  request.caCertificatesFile = mSettings.caCertificatesFile;
  request.stop = mStop;
  const HttpExchange::Result result = HttpExchange::perform(request);
  // Only a completed transfer with status 200 is decoded; every failure gives a null image.
  if (result.outcome != HttpExchange::Outcome::Completed || result.httpStatus != 200) return {};
  const QImage image = QImage::fromData(result.reply);
  if (image.isNull()) return {};
  // Scaled to a kIconSize square, ignoring the aspect ratio.
  return image.scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void TwitterServerProxy::requestIconForLoggedInUserWithAccessToken(
    const TwitterAccessToken &accessToken) {
  const Reply reply = signedCall(
      QStringLiteral("GET"), QStringLiteral("/account/verify_credentials.xml"), {}, &accessToken);
  std::optional<QString> address;
  if (reply.succeeded()) {
    if (const auto document = HVNRESTXML::parse(reply.body)) {
      address = TwitterXML::lastText(*document,
                                     {QStringLiteral("user"), QStringLiteral("profile_image_url")});
    }
  }
  // A missing profile_image_url is reported as a failure, but a picture that then fails to load is
  // still reported as a success, with a null image.
  if (!address) {
    if (auto target = delegate())
      target->iconCallFailedWithError(errorForUnexpectedServerResponse(reply.end));
    return;
  }
  const QImage picture = loadPicture(*address);
  if (auto target = delegate()) target->iconCallSucceededWithImage(picture);
}

void TwitterServerProxy::verifyCredentials(const TwitterAccessToken &accessToken) {
  const Reply reply = signedCall(
      QStringLiteral("GET"), QStringLiteral("/account/verify_credentials.xml"), {}, &accessToken);
  auto target = delegate();
  if (!target) return;
  // A failed transfer gets the status-based error from Reply::error.
  if (!reply.succeeded()) {
    HVLogWithPrefix(LogCategory::Sharing, "in validateCredentialsFailedWithResponseCode: %ld",
                    reply.end.httpStatus);
    target->verifyCredentialsCallReturnedValidCredentials(false, reply.error());
    return;
  }
  const std::optional<HVNRESTXML::Document> document = HVNRESTXML::parse(reply.body);
  // An unparsable body, or a root named "hash" with an "error" child, counts as refused; any other
  // parsed document counts as valid.
  const bool refused = !document || (document->rootName == QLatin1String("hash") &&
                                     document->children.contains(QStringLiteral("error")));
  if (refused) {
    target->verifyCredentialsCallReturnedValidCredentials(
        false, errorForUnexpectedServerResponse(reply.end));
  } else {
    target->verifyCredentialsCallReturnedValidCredentials(true, std::nullopt);
  }
}

}  // namespace vesk
