#pragma once

#include <QString>
#include <atomic>
#include <memory>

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

 private:
  HttpResponse handle(const HttpRequest &request);

  FakeHostoraService &mService;
  QByteArray mExpectedAuthorization;
  std::atomic<int> mChallenges = 0;
  std::atomic<int> mForwarded = 0;
  std::unique_ptr<LoopbackHttpServer> mServer;
};

}  // namespace vesk::test
