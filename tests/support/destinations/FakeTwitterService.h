#pragma once

// A loopback fake of the Twitter REST API (OAuth 1.0a, HMAC-SHA1) and of bit.ly's shorten call,
// written from the protocols: every OAuth signature is recomputed from the request as it arrived
// (header, query and form body) and compared byte for byte; tokens, PINs and statuses are kept.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "support/net/LoopbackHttpServer.h"

namespace vesk::test {

class FakeTwitterService {
 public:
  struct Options {
    QString consumerKey = QStringLiteral("fakeConsumerKey0123456");
    QString consumerSecret = QStringLiteral("fakeConsumerSecret0123456789abcdefghijkl");
    QString bitlyKey = QStringLiteral("R_0123456789abcdef0123456789abcdef");
    std::optional<LoopbackHttpServer::TlsFiles> tls;
  };

  struct Request {
    QByteArray method;
    QString path;
    QMap<QString, QString> parameters;  // query and form, decoded
    QMap<QString, QString> oauth;       // the Authorization header's, decoded
    bool signatureValid = false;
    QString signatureProblem;
  };

  explicit FakeTwitterService(Options options);
  ~FakeTwitterService();

  QString hostAndPort() const { return mServer->hostAndPort(); }
  const Options &options() const { return mOptions; }

  // The request token's reply (without it: "oauth_token=RT&oauth_token_secret=RTS&...").
  void setRequestTokenReply(const QByteArray &reply);
  // The PIN the access token wants and the reply that grants it.
  void setPin(const QString &pin);
  void setAccessTokenReply(const QByteArray &reply);
  // The token the status and credential calls accept (the reply's by default: "AT" / "AS").
  void setAccessToken(const QString &token, const QString &secret);
  // The status update answers with this HTTP status (and no XML) when set.
  void setStatusFailure(std::optional<int> httpStatus);
  // verify_credentials answers "hash/error" with HTTP 200.
  void setCredentialsRefusedInBody(bool refused);
  // bit.ly's short link; empty: a reply without "shortUrl".
  void setShortUrl(const QString &url);

  std::vector<Request> requests() const;
  std::vector<Request> requestsTo(const QString &path) const;
  // The statuses posted, as decoded from the form body.
  std::vector<QString> statuses() const;

  // RFC 5849 percent-encoding, written here from the RFC.
  static QString encode(const QString &value);

 private:
  HttpResponse handle(const HttpRequest &request);
  HttpResponse route(Request &recorded, const HttpRequest &request);
  // The secret of the token a request carries; nothing for an unknown token.
  std::optional<QString> tokenSecretFor(const QString &token) const;

  Options mOptions;
  mutable std::mutex mMutex;
  QByteArray mRequestTokenReply =
      "oauth_token=RT&oauth_token_secret=RTS&oauth_callback_confirmed=true";
  QString mPin = QStringLiteral("1234");
  QByteArray mAccessTokenReply = "oauth_token=AT&oauth_token_secret=AS&user_id=42&screen_name=bob";
  QString mAccessToken = QStringLiteral("AT");
  QString mAccessSecret = QStringLiteral("AS");
  std::optional<int> mStatusFailure;
  bool mCredentialsRefusedInBody = false;
  QString mShortUrl = QStringLiteral("http://bit.ly/q1");
  int mNextStatusId = 111;
  std::vector<Request> mRequests;
  std::vector<QString> mStatuses;
  std::unique_ptr<LoopbackHttpServer> mServer;
};

}  // namespace vesk::test
