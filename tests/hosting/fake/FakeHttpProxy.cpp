#include "FakeHttpProxy.h"

#include "FakeHostoraService.h"

namespace vesk::test {

FakeHttpProxy::FakeHttpProxy(FakeHostoraService &service, QString user, QString password)
    : mService(service),
      mExpectedAuthorization("Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64()) {
  mServer = std::make_unique<LoopbackHttpServer>(
      [this](const HttpRequest &request) { return handle(request); });
}

FakeHttpProxy::~FakeHttpProxy() { mServer->stop(); }

QString FakeHttpProxy::hostAndPort() const { return mServer->hostAndPort(); }

void FakeHttpProxy::wantLoginFrom(const QString &method) {
  std::lock_guard lock(mMutex);
  mLoginFrom = method.toUtf8();
  mLoginDue = false;
}

bool FakeHttpProxy::wantsLogin(const HttpRequest &request) {
  std::lock_guard lock(mMutex);
  // The method rides in the query of a GET and in a part of a POST's body (lines end in LF).
  if (!mLoginDue && (request.target.contains("method=" + mLoginFrom) ||
                     request.body.contains("\n\n" + mLoginFrom + "\n"))) {
    mLoginDue = true;
  }
  return mLoginDue;
}

HttpResponse FakeHttpProxy::handle(const HttpRequest &request) {
  if (wantsLogin(request) && request.header("proxy-authorization") != mExpectedAuthorization) {
    ++mChallenges;
    HttpResponse challenge;
    challenge.status = 407;
    challenge.reason = "Proxy Authentication Required";
    challenge.headers.emplace_back("Proxy-Authenticate", "Basic realm=\"vesk-test-proxy\"");
    challenge.headers.emplace_back("Content-Type", "text/html");
    challenge.body = "<html><body>Proxy login required</body></html>";
    return challenge;
  }
  // A proxied request names the whole URL: keep its path and query for the service.
  HttpRequest forwarded = request;
  const qsizetype scheme = request.target.indexOf("://");
  if (scheme >= 0) {
    const qsizetype path = request.target.indexOf('/', scheme + 3);
    forwarded.target = path < 0 ? QByteArray("/") : request.target.mid(path);
  }
  ++mForwarded;
  return mService.handle(forwarded);
}

}  // namespace vesk::test
