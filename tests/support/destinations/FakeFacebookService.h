#pragma once

// A loopback fake of Facebook's REST interface (Stream.publish, Users.getInfo at /bestserver.php,
// signed with the MD5 "sig" and answered in XML) written from the protocol: it recomputes every
// signature from the parameters as they arrived, with the application secret or the session's.

#include <QMap>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "support/net/LoopbackHttpServer.h"

namespace vesk::test {

class FakeFacebookService {
 public:
  struct Options {
    QString apiKey = QStringLiteral("0123456789abcdef0123456789abcdef");
    QString appSecret = QStringLiteral("fedcba9876543210fedcba9876543210");
    QString uid = QStringLiteral("100");
    QString sessionKey = QStringLiteral("3.SK-100");
    QString sessionSecret = QStringLiteral("SEC");
    std::optional<LoopbackHttpServer::TlsFiles> tls;
  };
  struct Request {
    QString method;  // the REST method
    QMap<QString, QString> parameters;
    bool signatureValid = false;
    QString signedWith;  // "application" or "session"
  };

  explicit FakeFacebookService(Options options);
  ~FakeFacebookService();

  QString hostAndPort() const { return mServer->hostAndPort(); }
  const Options &options() const { return mOptions; }
  // Stream.publish answers this error code when set.
  void setPublishError(std::optional<int> code);
  // The post id Stream.publish answers ("100_200").
  void setPostId(const QString &id);
  std::vector<Request> requests() const;

  static QString signatureOf(const QMap<QString, QString> &parameters, const QString &secret);

 private:
  HttpResponse handle(const HttpRequest &request);

  Options mOptions;
  mutable std::mutex mMutex;
  std::optional<int> mPublishError;
  QString mPostId = QStringLiteral("100_200");
  std::vector<Request> mRequests;
  std::unique_ptr<LoopbackHttpServer> mServer;
};

}  // namespace vesk::test
