/*
 * Signs Photobucket requests with OAuth 1.0 HMAC-SHA1. The constructor fixes the consumer key, the
 * secret, the signature's name and the common oauth parameters. Each makeRequest sets the URL and
 * the method, fetches the service's clock for the timestamp, adds a nonce and the user's token,
 * and performs the call, with generatedParameters supplying the signature over signatureBaseText.
 * mHttpMethod and mUser are read while signing, so one request must finish before the next one
 * starts. makeLoginRequest and makeSecondLoginRequest move mUser to state 1 and then to state 2.
 */
#include "destinations/photobucket/PBRESTServer.h"

#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <chrono>

#include "destinations/photobucket/PBRESTResponse.h"
#include "log/HVLog.h"
#include "net/HVNRESTCall.h"
#include "net/HVNRESTString.h"
#include "net/HttpExchange.h"
#include "net/OAuth1Signature.h"

namespace vesk {

namespace {

const QString kOAuthSignatureName = QStringLiteral("oauth_signature");
// The limit for each transfer. The clock request's whole deadline is three times this, 30 seconds.
constexpr int kTimeOutSeconds = 10;

}  // namespace

PBRESTServer::PBRESTServer(const PhotoBucketServiceSettings &settings)
    : HVNRESTSignedServer(settings.serverURL(settings.apiHost, QString())), mSettings(settings) {
  setApiKey(settings.consumerKey);
  setSecretKey(settings.consumerSecret);
  setSignatureName(kOAuthSignatureName);
  setCommonParameters({{QStringLiteral("oauth_consumer_key"), settings.consumerKey},
                       {QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1")},
                       {QStringLiteral("oauth_version"), QStringLiteral("1.0")}});
  setCACertificatesFile(settings.caCertificatesFile);
}

QString PBRESTServer::nonce() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

std::expected<QString, RESTError> PBRESTServer::serverTime() {
  HttpExchange::Request request;
  request.url = QString(mSettings.serverURL(mSettings.apiHost, QStringLiteral("/time")))
                    .prepend(mSettings.scheme().isEmpty() ? QStringLiteral("http://") : QString())
                    .toUtf8();
  request.timeOutSeconds = kTimeOutSeconds;
  request.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kTimeOutSeconds * 3);
  request.caCertificatesFile = mSettings.caCertificatesFile;
  request.httpProxy = httpProxy();
  request.stop = stopToken();
  const HttpExchange::Result result = HttpExchange::perform(request);
  const QString time = QString::fromUtf8(result.reply).trimmed();
  // A clock is seconds since the epoch; anything else is not sent.
  bool isNumber = false;
  time.toLongLong(&isNumber);
  // All three must hold: a 200 reply reading "abc" still fails with kServiceTimeUnread and the
  // transfer's outcome.
  if (result.outcome == HttpExchange::Outcome::Completed && result.httpStatus == 200 && isNumber)
    return time;
  HVLogWithPrefix(LogCategory::RESTCall | LogCategory::Error,
                  "Photobucket: the service's time could not be read (%s, HTTP status %ld)",
                  HttpExchange::outcomeName(result.outcome), result.httpStatus);
  return std::unexpected(RESTError{kServiceTimeUnread,
                                   QStringLiteral("The service's time could not be read"),
                                   TransferEnd::of(result)});
}

std::expected<RESTParameters, RESTError> PBRESTServer::createRequiredParameters() {
  // Every request first makes this extra exchange for the clock; if it fails, the request itself
  // is never sent.
  const std::expected<QString, RESTError> time = serverTime();
  if (!time) return std::unexpected(time.error());
  RESTParameters parameters;
  parameters.set(QStringLiteral("oauth_nonce"), nonce());
  parameters.set(QStringLiteral("oauth_timestamp"), *time);
  // The token goes in only once sign-in has started, so a user at state 0 signs without one.
  if (mUser && mUser->loginState != 0)
    parameters.set(QStringLiteral("oauth_token"), mUser->oauthToken);
  return parameters;
}

QString PBRESTServer::signatureBaseText(const RESTParameters &stringParameters) const {
  std::vector<std::pair<QString, QString>> sorted;
  for (const auto &[name, value] : stringParameters) {
    // The signature never signs itself.
    if (name == kOAuthSignatureName) continue;
    // Any non-string value empties the whole base text, and generatedParameters then returns no
    // signature.
    if (value.typeId() != QMetaType::QString) {
      HVLogWithPrefix(LogCategory::RESTCall, "Error:  received non-string parameter %s",
                      qPrintable(name));
      return {};
    }
    sorted.emplace_back(name, value.toString());
  }
  // Names are compared without letter case, and the sort is stable: "type", "Name", "oauth_nonce"
  // become "Name", "oauth_nonce", "type".
  std::ranges::stable_sort(sorted, [](const auto &a, const auto &b) {
    return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
  });
  QStringList pairs;
  for (const auto &[name, value] : sorted)
    pairs.append(name + u'=' + HVNRESTString::stringByHVNUrlEncoding(value));
  // The path as the request sends it: from the first "/" of the server URL (without scheme).
  const QString &hostAndPath = this->hostAndPath();
  const qsizetype slash = hostAndPath.indexOf(u'/');
  const QString path = slash < 0 ? QString() : hostAndPath.mid(slash);
  return mHttpMethod + u'&' +
         HVNRESTString::stringByHVNUrlEncoding(QStringLiteral("http://") + mSettings.mainHost()) +
         HVNRESTString::stringByHVNUrlEncoding(path) + u'&' +
         HVNRESTString::stringByHVNUrlEncoding(pairs.join(u'&'));
}

RESTParameters PBRESTServer::generatedParameters(const RESTParameters &stringParameters) const {
  HVLogWithPrefix(LogCategory::RESTCall, "Generating signed signature");
  // Without a secret or a signature name, requests go out unsigned.
  if (secretKey().isEmpty() || signatureName().isEmpty()) return {};
  const QString base = signatureBaseText(stringParameters);
  if (base.isEmpty()) return {};
  // The signing key joins the consumer secret with the token secret, which stays empty until
  // sign-in has started.
  const QString tokenSecret = mUser && mUser->loginState != 0 ? mUser->oauthTokenSecret : QString();
  return {{kOAuthSignatureName,
           OAuth1::hmacSha1Base64(base, OAuth1::signingKey(secretKey(), tokenSecret))}};
}

std::unique_ptr<HVNRESTResponse> PBRESTServer::makeRequest(Verb verb, const QString &url,
                                                           const RESTParameters &parameters,
                                                           bool authReply,
                                                           HVNRESTCallProgressObserver *observer,
                                                           const QVariant &progressId) {
  setURL(url);
  // This is set before anything else, because signatureBaseText reads it during the call.
  mHttpMethod = verb == Verb::Get    ? QStringLiteral("GET")
                : verb == Verb::Post ? QStringLiteral("POST")
                                     : QStringLiteral("DELETE");
  const std::expected<RESTParameters, RESTError> required = createRequiredParameters();
  // When the clock cannot be read, the request is never sent, and the reply carries the clock
  // exchange's transfer details and error.
  if (!required) {
    auto unsent = std::make_unique<PBRESTResponse>();
    unsent->setTransfer(required.error().transfer, {});
    unsent->initWithError(required.error());
    return unsent;
  }
  RESTParameters all = parameters;
  // A delete goes out as a POST that carries "_method=DELETE".
  if (verb == Verb::Delete) all.set(QStringLiteral("_method"), QStringLiteral("DELETE"));
  // The generated oauth values replace any caller parameters with the same names.
  for (const auto &[name, value] : *required) all.set(name, value);

  // Addressed by the URL alone: no method name.
  std::unique_ptr<HVNRESTCall> call;
  if (verb == Verb::Get)
    call = std::make_unique<HVNRESTGetCall>(QString(), *this);
  else
    call = std::make_unique<HVNRESTPostCall>(QString(), *this);
  // Sign-in replies are read as form text first.
  call->setResponseFactory(authReply ? &makeResponse<PBRESTAuthResponse>
                                     : &makeResponse<PBRESTResponse>);
  if (observer != nullptr) call->setObserver(observer, progressId);
  std::unique_ptr<HVNRESTResponse> response = performCall(*call, all);
  // When the call produces no response, the caller still gets an error reply and never null.
  if (!response) {
    response = std::make_unique<PBRESTResponse>();
    response->initWithErrorMessage(RESTError::requestFailed().msg, RESTError::kRequestFailed);
  }
  return response;
}

std::optional<QString> PBRESTServer::makeLoginRequest(const QString &url) {
  // A user who is already signed in gets no request; otherwise any earlier user is replaced by a
  // fresh one.
  if (mUser && mUser->loginState == 2) {
    HVLogWithPrefix(LogCategory::Sharing, "Photobucket: User already logged in");
    return std::nullopt;
  }
  mUser = PBUser{};
  const auto response = makeRequest(Verb::Post, url, {}, /*authReply=*/true);
  if (response->error()) return std::nullopt;
  const QVariantMap &results = response->results();
  mUser->oauthToken = results.value(QStringLiteral("oauth_token")).toString();
  mUser->oauthTokenSecret = results.value(QStringLiteral("oauth_token_secret")).toString();
  // The token and state 1 are kept even when the page below is refused.
  mUser->loginState = 1;
  // The page comes from the reply: only a web page is opened.
  const QUrl next(results.value(QStringLiteral("next_step")).toString(), QUrl::StrictMode);
  const QString scheme = next.scheme().toLower();
  if (!next.isValid() || next.host().isEmpty() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    HVLogWithPrefix(LogCategory::Sharing | LogCategory::Error,
                    "Photobucket: the sign-in page is not a web address");
    return std::nullopt;
  }
  // The token is appended after the page's whole URL.
  return next.toString(QUrl::FullyEncoded) + QStringLiteral("?oauth_token=") +
         HVNRESTString::stringByHVNUrlEncoding(mUser->oauthToken);
}

std::unique_ptr<HVNRESTResponse> PBRESTServer::makeSecondLoginRequest(const QString &url) {
  // Without a started sign-in, no request is made and the reply carries error -1.
  if (!mUser || mUser->loginState != 1) {
    auto response = std::make_unique<PBRESTResponse>();
    response->initWithErrorMessage(QStringLiteral("Invalid user state"), -1);
    return response;
  }
  auto response = makeRequest(Verb::Post, url, {}, /*authReply=*/true);
  if (response->error()) return response;
  const QVariantMap &results = response->results();
  const QStringList keys = {"oauth_token", "subdomain", "homeurl", "username",
                            "oauth_token_secret"};
  // The user moves to state 2 only when all five fields are present and non-empty; otherwise it
  // stays at state 1 and the error-free reply is returned as is.
  if (std::ranges::all_of(
          keys, [&](const QString &key) { return !results.value(key).toString().isEmpty(); })) {
    mUser->oauthToken = results.value(QStringLiteral("oauth_token")).toString();
    mUser->oauthTokenSecret = results.value(QStringLiteral("oauth_token_secret")).toString();
    mUser->userSubdomain = results.value(QStringLiteral("subdomain")).toString();
    mUser->userHomeURL = results.value(QStringLiteral("homeurl")).toString();
    mUser->userName = results.value(QStringLiteral("username")).toString();
    mUser->loginState = 2;
  }
  return response;
}

}  // namespace vesk
