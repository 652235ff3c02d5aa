// The REST layer against loopback peers: attempts and their pauses, read time-outs that measure
// silence rather than length, cancels, replies that are not documents, HTTP proxies that want a
// login, connection reuse, and what reaches the log.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <atomic>
#include <chrono>
#include <mutex>

#include "FakeHttpProxy.h"
#include "LoopbackHttpServer.h"
#include "capturekit/HVLog.h"
#include "hosting/HVNRESTCall.h"
#include "hosting/HVNRESTSignedServer.h"
#include "sharing/HVNRESTCallProgressObserver.h"
#include "support/TempHome.h"
#include "support/hosting/HostoraTestBed.h"

namespace vesk {
namespace {

using namespace std::chrono_literals;
using test::FakeFault;
using test::HttpRequest;
using test::HttpResponse;
using test::LoopbackHttpServer;

// Wraps inner in a success rsp envelope. With the default argument, the reply holds one tag.
QByteArray okDocument(const QByteArray &inner = "<a>1</a>") {
  return "<?xml version=\"1.0\" encoding=\"utf-8\" ?><rsp stat=\"ok\">" + inner + "</rsp>";
}

// A peer whose every answer is chosen by the test; counts the requests it saw.
class ScriptedPeer {
 public:
  // The counter is bumped before the script runs, so the script sees n == 1 on the first request.
  // mScript is declared before server, so it already exists when the server's handler can first
  // run.
  explicit ScriptedPeer(std::function<HttpResponse(const HttpRequest &, int)> script,
                        int receiveBufferBytes = 0)
      : mScript(std::move(script)),
        server(
            [this](const HttpRequest &request) {
              const int n = ++requests;
              return mScript(request, n);
            },
            std::nullopt, receiveBufferBytes) {}
  QString url() const { return server.hostAndPort() + QStringLiteral("/api/"); }

  std::function<HttpResponse(const HttpRequest &, int)> mScript;
  // Atomic because the handler writes the count while the test reads it.
  std::atomic<int> requests = 0;
  LoopbackHttpServer server;
};

// Status defaults to 200, and every reply is marked as XML so only its body decides the outcome.
HttpResponse reply(const QByteArray &body, int status = 200) {
  HttpResponse response;
  response.status = status;
  response.body = body;
  response.headers.emplace_back("Content-Type", "text/xml");
  return response;
}

// Closes the connection with no status line or body, which the client sees as a failed attempt.
HttpResponse dropConnection() {
  HttpResponse response;
  response.action = HttpResponse::Action::Close;
  return response;
}

// A failed transport still yields a response object, carrying 30001. The server also keeps that
// code as its own error and marks it a server error.
TEST(RESTAttemptsTest, FailedAttemptsArePausedAndEndIn30001) {
  ScriptedPeer peer([](const HttpRequest &, int) { return dropConnection(); });
  HVNRESTServer server(peer.url());
  server.setMaxNumberOfAttempts(3);
  const auto start = std::chrono::steady_clock::now();
  const auto response = server.performGetCall(QStringLiteral("M"), {});
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(response);
  EXPECT_EQ(response->errorCode(), 30001);
  EXPECT_EQ(response->errorString(), QStringLiteral("HTTP Request failed"));
  EXPECT_EQ(peer.requests, 3);
  EXPECT_GE(elapsed, 300ms);  // 100 ms after the first failure, 200 ms after the second
  EXPECT_EQ(server.errorCode(), 30001);
  EXPECT_TRUE(server.serverError());
}

// Both 0 and 1 give a single request, so a value below one is not read as "no attempts".
TEST(RESTAttemptsTest, ZeroOrOneAttemptMeansExactlyOne) {
  for (int attempts : {0, 1}) {
    ScriptedPeer peer([](const HttpRequest &, int) { return dropConnection(); });
    HVNRESTServer server(peer.url());
    server.setMaxNumberOfAttempts(attempts);
    EXPECT_EQ(server.performGetCall(QStringLiteral("M"), {})->errorCode(), 30001);
    EXPECT_EQ(peer.requests, 1) << attempts;
  }
}

TEST(RESTAttemptsTest, ASecondAttemptThatWorksIsTheAnswer) {
  ScriptedPeer peer([](const HttpRequest &, int n) {
    // Only the first request is dropped, so the second of the four allowed attempts returns the
    // document and clears the server's error.
    return n == 1 ? dropConnection() : reply(okDocument("<v>x</v>"));
  });
  HVNRESTServer server(peer.url());
  server.setMaxNumberOfAttempts(4);
  const auto response = server.performGetCall(QStringLiteral("M"), {});
  EXPECT_EQ(response->errorCode(), 0);
  EXPECT_EQ(response->stringForTag("v"), QStringLiteral("x"));
  EXPECT_FALSE(server.error());
}

TEST(RESTRepliesTest, EmptyAndUnreadableRepliesAndA500WithADocument) {
  struct Case {
    const char *name;
    HttpResponse answer;
    int code;
    QString message;
  };
  // An empty body counts as a failed request, 30001. A body that is not an rsp document gives
  // 30002, with the message template left unformatted.
  const Case cases[] = {
      {"empty", reply({}), 30001, QStringLiteral("HTTP Request failed")},
      {"html", reply("<html><body>busy</body></html>"), 30002,
       QStringLiteral("REST Server %@ Runtime Error")},
      // The status is no error; only the document speaks.
      {"500 ok", reply(okDocument(), 500), 0, QString()},
      {"500 err", reply("<rsp stat=\"fail\"><err code=\"7\" msg=\"Seven\"/></rsp>", 500), 7,
       QStringLiteral("Seven")},
  };
  // Each case gets its own peer and only one attempt, so a failing answer is not retried and
  // masked.
  for (const Case &c : cases) {
    ScriptedPeer peer([&](const HttpRequest &, int) { return c.answer; });
    HVNRESTServer server(peer.url());
    server.setMaxNumberOfAttempts(1);
    const auto response = server.performGetCall(QStringLiteral("M"), {});
    EXPECT_EQ(response->errorCode(), c.code) << c.name;
    EXPECT_EQ(response->errorString(), c.message) << c.name;
  }
}

TEST(RESTTimeOutTest, ASlowButMovingReplyIsNotCutOff) {
  // Thirty bytes, one every 100 ms: three seconds in all, never a second of silence.
  const QByteArray body = okDocument("<v>" + QByteArray(8, 'x') + "</v>");
  ScriptedPeer peer([&](const HttpRequest &, int) {
    HttpResponse response = reply(body);
    response.trickleBytes = 1;
    // The body is 75 bytes, so the interval is 3000 / 75 + 1 = 41 ms. The whole reply takes about
    // 75 × 41 ≈ 3.1 s, yet no gap comes near the one-second time-out.
    response.trickleIntervalMs = 100 * 30 / static_cast<int>(body.size()) + 1;
    return response;
  });
  HVNRESTServer server(peer.url());
  server.setTimeOut(1);
  server.setMaxNumberOfAttempts(1);
  const auto start = std::chrono::steady_clock::now();
  const auto response = server.performGetCall(QStringLiteral("M"), {});
  // Taking over 1.5 s proves the reply ran past the time-out and was still accepted.
  EXPECT_GT(std::chrono::steady_clock::now() - start, 1500ms);
  EXPECT_EQ(response->errorCode(), 0) << qPrintable(response->errorString());
}

TEST(RESTTimeOutTest, SilenceLongerThanTheTimeOutFailsTheAttempt) {
  ScriptedPeer peer([](const HttpRequest &, int) {
    HttpResponse response = reply(okDocument());
    // Four seconds of silence before the answer, against a one-second time-out.
    response.delayMs = 4000;
    return response;
  });
  HVNRESTServer server(peer.url());
  server.setTimeOut(1);
  server.setMaxNumberOfAttempts(1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(server.performGetCall(QStringLiteral("M"), {})->errorCode(), 30001);
  // Finishing well before the 4 s delay shows the attempt ended on the time-out rather than
  // waiting for the reply.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3900ms);
}

TEST(RESTTimeOutTest, ALargeBodyThatKeepsMovingOutlastsTheTimeOut) {
  // The peer reads 1 MB every 500 ms through a small receive buffer: 8 MB take well over the
  // one-second time-out, but the body never stops moving for a second, also while the last
  // megabytes wait in the sender's socket buffer.
  ScriptedPeer peer(
      [](const HttpRequest &request, int) {
        // Echoes the size of the body it received, so the test can check the whole upload arrived.
        return reply(okDocument("<size>" + QByteArray::number(request.body.size()) + "</size>"));
      },
      64 * 1024);
  peer.server.setBodyPace({1 << 20, 500, 0, 0});
  HVNRESTServer server(peer.url());
  server.setTimeOut(1);
  server.setMaxNumberOfAttempts(1);
  // 8 << 20 is 8 MiB. At 1 MiB per 500 ms the upload needs about four seconds.
  const QByteArray data(8 << 20, 'd');
  const auto start = std::chrono::steady_clock::now();
  const auto response = server.performPostCall(QStringLiteral("M"), {{QStringLiteral("fileData"), data}});
  EXPECT_GT(std::chrono::steady_clock::now() - start, 1500ms);
  ASSERT_EQ(response->errorCode(), 0) << qPrintable(response->errorString());
  // The posted body holds the 8 MiB field plus the bytes around it, so the echoed size must be
  // larger than data.size().
  EXPECT_GT(response->stringForTag("size").toLongLong(), data.size());
}

class CountingObserver : public HVNRESTCallProgressObserver {
 public:
  explicit CountingObserver(qint64 stopAt) : mStopAt(stopAt) {}
  // Returns true to go on. With stopAt 1, the first report of at least one byte says stop; a
  // negative stopAt never stops.
  bool updateProgress(qint64 bytes, const QVariant &) override {
    ++calls;
    lastBytes = bytes;
    return mStopAt < 0 || bytes < mStopAt;
  }
  std::atomic<int> calls = 0;
  std::atomic<qint64> lastBytes = 0;

 private:
  qint64 mStopAt;
};

TEST(RESTCancelTest, ACancelWhileTheBodyIsSentFailsEachAttempt) {
  ScriptedPeer peer([](const HttpRequest &, int) { return reply(okDocument()); });
  // 32 MiB sent at 64 KiB per 20 ms keeps the upload running long enough for the observer to be
  // asked mid-body.
  peer.server.setBodyPace({64 * 1024, 20, 0, 0});
  HVNRESTServer server(peer.url());
  server.setMaxNumberOfAttempts(2);
  CountingObserver observer(1);  // no once the first byte is out
  const auto response =
      server.performPostCall(QStringLiteral("M"), {{QStringLiteral("fileData"), QByteArray(32 << 20, 'x')}},
                             {}, RESTScheme::Plain, &observer, 7);
  EXPECT_EQ(response->errorCode(), 30001);
  EXPECT_GT(observer.calls, 0);
  // Both attempts were cancelled mid-upload, so the peer never received a complete request to
  // count.
  EXPECT_EQ(peer.requests, 0);  // the peer never got a whole request
}

TEST(RESTCancelTest, AReplyCutShortByACancelIsNoAnswer) {
  // The request is small and fully sent; the observer says no while the reply trickles in.
  ScriptedPeer peer([](const HttpRequest &, int) {
    HttpResponse response = reply(okDocument("<v>" + QByteArray(200, 'v') + "</v>"));
    response.trickleBytes = 20;
    response.trickleIntervalMs = 50;
    return response;
  });
  HVNRESTServer server(peer.url());
  server.setMaxNumberOfAttempts(1);
  std::atomic<int> polls = 0;
  class StopWhileReading : public HVNRESTCallProgressObserver {
   public:
    explicit StopWhileReading(std::atomic<int> &polls) : mPolls(polls) {}
    // Polls 1 to 4 return true and the fifth returns false. This stops the call while the 200-byte
    // reply is still arriving in 20-byte pieces every 50 ms.
    bool updateProgress(qint64, const QVariant &) override { return ++mPolls < 5; }
    std::atomic<int> &mPolls;
  } observer(polls);
  const auto response = server.performPostCall(
      QStringLiteral("M"), {{QStringLiteral("a"), QStringLiteral("1")}}, {}, RESTScheme::Plain, &observer);
  EXPECT_EQ(response->errorCode(), 30001);
}

TEST(RESTPostRetryTest, ABodyTheServiceReceivedIsNotSentAgain) {
  // The peer takes the whole request, then drops the connection without answering.
  ScriptedPeer peer([](const HttpRequest &, int) { return dropConnection(); });
  HVNRESTServer server(peer.url());
  server.setMaxNumberOfAttempts(4);
  const auto posted = server.performPostCall(QStringLiteral("M"), {{QStringLiteral("a"), QStringLiteral("1")}});
  EXPECT_EQ(posted->errorCode(), 30001);
  // The peer got the whole POST before dropping it, so only one request is counted even though
  // four attempts are allowed.
  EXPECT_EQ(peer.requests, 1);

  // A GET carries no body and is tried again.
  peer.requests = 0;
  EXPECT_EQ(server.performGetCall(QStringLiteral("M"), {})->errorCode(), 30001);
  EXPECT_EQ(peer.requests, 4);
}

TEST(RESTConnectionTest, OneConnectionServesEveryCallOfAThread) {
  ScriptedPeer peer([](const HttpRequest &, int) { return reply(okDocument()); });
  HVNRESTServer server(peer.url());
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(server.performGetCall(QStringLiteral("M"), {})->errorCode(), 0);
    EXPECT_EQ(server.performPostCall(QStringLiteral("M"), {{QStringLiteral("d"), QByteArray("x")}})->errorCode(), 0);
  }
  EXPECT_EQ(peer.requests, 10);
  // Ten calls, both GET and POST, share one accepted connection, so the client keeps the
  // connection open between calls on the same thread.
  EXPECT_EQ(peer.server.connectionsAccepted(), 1);
}

class ScriptedProxyLogins : public HVNRESTProxyCredentialDelegate {
 public:
  // Hands out the queued logins in order and records every host asked. It returns nullopt once the
  // queue is empty, and needsDomain is ignored.
  std::optional<RESTProxyCredentials> getCredentialsForProxy(const QString &host, bool needsDomain) override {
    asked.append(host);
    if (logins.isEmpty()) return std::nullopt;
    const auto [user, password] = logins.takeFirst();
    return RESTProxyCredentials{user, password, {}};
  }
  // Records each host whose login the client drops as wrong.
  void clearCredentialsForProxy(const QString &host) override { cleared.append(host); }
  QList<std::pair<QString, QString>> logins;
  QStringList asked;
  QStringList cleared;
};

class RESTProxyTest : public ::testing::Test {
 protected:
  test::HostoraTestBed bed;
  // The fake proxy sits in front of the fake service and forwards only requests that carry
  // puser/ppass.
  test::FakeHttpProxy proxy{bed.fake, QStringLiteral("puser"), QStringLiteral("ppass")};
};

TEST_F(RESTProxyTest, A407WithoutALoginEndsAtOnceIn30003) {
  auto client = bed.proxy(HostoraProxyOptions::withCalls(10, 4));
  client->setHTTPProxy(proxy.hostAndPort());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(client->isAlive());
  const auto alive = client->getCountryList();
  ASSERT_FALSE(alive);
  EXPECT_EQ(alive.error(), RESTError::proxyAuthenticationRequired());
  // isAlive and getCountryList each met exactly one challenge. The client gives up on a 407 when
  // it has no way to get a login.
  EXPECT_EQ(proxy.challenges(), 2);  // no retries, no pauses
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  // A proxy refusal is not recorded as a server error.
  EXPECT_FALSE(client->serverError());
}

TEST_F(RESTProxyTest, TheDelegatesLoginIsUsedAndAWrongOneForgotten) {
  ScriptedProxyLogins logins;
  logins.logins = {{QStringLiteral("puser"), QStringLiteral("wrong")},
                   {QStringLiteral("puser"), QStringLiteral("ppass")}};
  auto client = bed.proxy();
  client->setHTTPProxy(proxy.hostAndPort());
  client->setDelegate(&logins);
  EXPECT_TRUE(client->isAlive());
  // The delegate is asked twice for the proxy host: once for the wrong login, which is then
  // cleared, and once for the right one, after which one request is forwarded.
  EXPECT_EQ(logins.asked, QStringList({QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")}));
  EXPECT_EQ(logins.cleared, QStringList({QStringLiteral("127.0.0.1")}));
  EXPECT_EQ(proxy.forwarded(), 1);
}

TEST_F(RESTProxyTest, ADelegateWithNoLoginGivesUp) {
  ScriptedProxyLogins logins;
  auto client = bed.proxy();
  client->setHTTPProxy(proxy.hostAndPort());
  client->setDelegate(&logins);
  const auto countries = client->getCountryList();
  ASSERT_FALSE(countries);
  EXPECT_EQ(countries.error().code, 30003);
  // An empty queue ends the call after a single question, with 30003.
  EXPECT_EQ(logins.asked.size(), 1);
}

TEST(RESTLogTest, NoSecretReachesTheLog) {
  test::TempHome home;
  // Saved so the verbose REST logging turned on here can be reset before the logs are read.
  const std::uint32_t savedFlags = gLogFlags;
  gLogFlags = LogCategory::RESTCall | LogCategory::Error | LogCategory::Verbose;
  test::HostoraTestBed bed;
  QTemporaryDir dir;
  {
    auto proxy = bed.proxy();
    ASSERT_TRUE(proxy->authenticateUser(test::kUserName, test::kPassword));
    const QString authCode = proxy->authCode();
    ASSERT_TRUE(proxy->createAccount(QStringLiteral("bob"), QStringLiteral("bob@example.com"),
                                     QStringLiteral("bobs password"), QStringLiteral("US")));
    const auto activation = proxy->createActivateCodeForUserName(QStringLiteral("bob"));
    ASSERT_TRUE(activation);
    ASSERT_TRUE(proxy->activateUserName(QStringLiteral("bob"), *activation));
    const auto token = proxy->getSigninTokenForUser(bed.userId);
    ASSERT_TRUE(token && !token->isEmpty());
    ASSERT_TRUE(proxy->uploadFile(test::writePatternFile(dir, "f.bin", 5000), "t", {}));
    gLogFlags = savedFlags;

    QString logged;
    // Reads every .log file under the temporary home's state directory, including subdirectories,
    // so output from any logger is checked.
    QDirIterator files(home.path() + "/state", {"*.log"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) logged += QString::fromUtf8(test::fileBytes(files.next()));
    ASSERT_TRUE(logged.contains("REST REQUEST")) << "nothing was logged";
    QStringList secrets = {test::kPassword, QStringLiteral("bobs password"), authCode, *activation,
                           token->value("signinToken").toString(), token->value("responseToken").toString(),
                           bed.fake.options().secretKey, bed.fake.options().apiKey};
    for (const test::RecordedRequest &request : bed.fake.requests()) {
      // These hashes and the call signature come from the requests the fake recorded, so the
      // client's derived secrets are checked as well as the plain ones.
      for (const char *name : {"hashedPassword", "passwordHash", "md5passwordHash", "callSignature"}) {
        if (request.has(name)) secrets.append(request.value(name));
      }
    }
    for (const QString &secret : secrets) {
      // An empty string is contained in any text, so each secret must be non-empty for the next
      // check to mean anything.
      ASSERT_FALSE(secret.isEmpty());
      EXPECT_FALSE(logged.contains(secret)) << "logged: " << qPrintable(secret);
    }
  }
}

}  // namespace
}  // namespace vesk
