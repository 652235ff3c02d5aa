#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

#include "support/net/LoopbackHttpServer.h"

namespace vesk::test {

class FakeHostoraService;

// A loopback HTTP proxy in front of the fake service that wants a Basic login: without the right
// one it answers 407 with a Proxy-Authenticate challenge; with it, it hands the request to the
// service (plain http only).
class FakeHttpProxy {
 public:
  FakeHttpProxy(FakeHostoraService &service, QString user, QString password);
  ~FakeHttpProxy();

  // "127.0.0.1:port", as the client's proxy setting names it.
  QString hostAndPort() const;
  int challenges() const { return mChallenges; }
  int forwarded() const { return mForwarded; }

  // Lets every request through without a login until the first call of the service method
  // `method` ("Hostora.Upload.AppendData"); from that call on it wants its login, as a proxy does
  // whose session ran out in the middle of a conversation.
  void wantLoginFrom(const QString &method);

 private:
  HttpResponse handle(const HttpRequest &request);
  bool wantsLogin(const HttpRequest &request);

  FakeHostoraService &mService;
  QByteArray mExpectedAuthorization;
  std::atomic<int> mChallenges = 0;
  std::atomic<int> mForwarded = 0;
  std::mutex mMutex;
  QByteArray mLoginFrom;  // guarded by mMutex; empty: a login from the first request
  bool mLoginDue = true;  // guarded by mMutex
  std::unique_ptr<LoopbackHttpServer> mServer;
};

}  // namespace vesk::test
