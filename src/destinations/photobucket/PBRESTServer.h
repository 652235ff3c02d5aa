#pragma once

#include <QString>
#include <QVariant>
#include <expected>
#include <memory>
#include <optional>

#include "destinations/photobucket/PBUser.h"
#include "destinations/photobucket/PhotoBucketServiceSettings.h"
#include "net/HVNRESTSignedServer.h"
#include "net/RESTError.h"

namespace vesk {

class HVNRESTCallProgressObserver;

// Photobucket's REST API, each request signed with OAuth 1.0 HMAC-SHA1 as the service checks it:
// the base text is the HTTP method, the encoded "http://" + main host + the request's path as sent
// (its "%2F" encoded again), and the encoded parameter text (names sorted without regard to case,
// values in the REST layer's encoding); the key is the consumer secret and "&" and the user's
// token secret. Every request first reads the service's clock ("/time") and carries a fresh
// upper-case UUID nonce; a request whose clock read failed is not sent, and fails with the read's
// failure. Requests are synchronous on the calling thread; the user and method fields belong to
// one request at a time, so one connection must never be used by two threads at once.
class PBRESTServer : public HVNRESTSignedServer {
 public:
  explicit PBRESTServer(const PhotoBucketServiceSettings &settings);

  const PhotoBucketServiceSettings &settings() const { return mSettings; }
  const std::optional<PBUser> &user() const { return mUser; }
  void setUser(const std::optional<PBUser> &user) { mUser = user; }
  const QString &httpMethod() const { return mHttpMethod; }

  // `url` is a REST server URL (host and path, the service's scheme). A DELETE goes out as a POST
  // carrying "_method" = "DELETE", signed as "DELETE". `authReply` reads the reply as a sign-in
  // step's. The response, never null.
  enum class Verb { Get, Post, Delete };
  std::unique_ptr<HVNRESTResponse> makeRequest(Verb verb, const QString &url,
                                               const RESTParameters &parameters,
                                               bool authReply = false,
                                               HVNRESTCallProgressObserver *observer = nullptr,
                                               const QVariant &progressId = {});

  // The sign-in's first step: the page where the user approves the request token, or nothing.
  std::optional<QString> makeLoginRequest(const QString &url);
  // The second step: the response (the user moves to state 2 when it holds the whole account).
  std::unique_ptr<HVNRESTResponse> makeSecondLoginRequest(const QString &url);

  // {"oauth_signature": signature} of a request's string parameters; nothing when unsigned.
  RESTParameters generatedParameters(const RESTParameters &stringParameters) const override;
  // The text the signature is made over.
  QString signatureBaseText(const RESTParameters &stringParameters) const;

  // The code of a request that was not sent because the service's clock could not be read: the
  // service refuses a request without its time. The response's transfer is the clock read's.
  static constexpr int kServiceTimeUnread = -2;

  // {"oauth_nonce", "oauth_timestamp", "oauth_token" (a user past state 0)}; the clock read's
  // failure when the service's time could not be read.
  std::expected<RESTParameters, RESTError> createRequiredParameters();
  // The service's clock, as the text "/time" answers; how the read failed (kServiceTimeUnread,
  // with the read's transfer) when it answered nothing usable.
  std::expected<QString, RESTError> serverTime();
  static QString nonce();

 private:
  PhotoBucketServiceSettings mSettings;
  QString mHttpMethod = QStringLiteral("GET");
  std::optional<PBUser> mUser;
};

}  // namespace vesk
