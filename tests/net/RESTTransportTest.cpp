// The REST layer against loopback peers: attempts and their pauses, read time-outs that measure
// silence rather than length, cancels, replies that are not documents and connection reuse.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stop_token>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "log/HVLog.h"
#include "log/LogSetup.h"
#include "net/HVNRESTCall.h"
#include "net/HVNRESTCallProgressObserver.h"
#include "net/HVNRESTSignedServer.h"
#include "platform/Paths.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "support/net/LoopbackHttpServer.h"

namespace vesk {
namespace {

using namespace std::chrono_literals;
using test::HttpRequest;
using test::HttpResponse;
using test::LoopbackHttpServer;

QByteArray okDocument(const QByteArray &inner = "<a>1</a>") {
  return "<?xml version=\"1.0\" encoding=\"utf-8\" ?><rsp stat=\"ok\">" + inner + "</rsp>";
}

// A peer whose every answer is chosen by the test; counts the requests it saw.
class ScriptedPeer {
 public:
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
  std::atomic<int> requests = 0;
  LoopbackHttpServer server;
};

HttpResponse reply(const QByteArray &body, int status = 200) {
  HttpResponse response;
  response.status = status;
  response.body = body;
  response.headers.emplace_back("Content-Type", "text/xml");
  return response;
}

HttpResponse dropConnection() {
  HttpResponse response;
  response.action = HttpResponse::Action::Close;
  return response;
}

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
    bool proxyRefused = false;  // what the error's exchange end says, whatever the code
  };
  const Case cases[] = {
      // A refused proxy login and the service's own error of the same number tell apart by how
      // their exchanges ended, which the response's error carries.
      {"407", reply("<html><body>Proxy login required</body></html>", 407), 30003,
       QStringLiteral("HTTP Proxy requires authentication"), true},
      {"the service's 30003", reply("<rsp stat=\"fail\"><err code=\"30003\" msg=\"Busy\"/></rsp>"),
       30003, QStringLiteral("Busy"), false},
      // An answer without bytes is the service's, not a missing network.
      {"empty", reply({}), 30002, QStringLiteral("REST Server %@ not responding")},
      {"empty 500", reply({}, 500), 30002, QStringLiteral("REST Server %@ not responding")},
      {"html", reply("<html><body>busy</body></html>"), 30002,
       QStringLiteral("REST Server %@ Runtime Error")},
      // The status is no error; only the document speaks.
      {"500 ok", reply(okDocument(), 500), 0, QString()},
      {"500 err", reply("<rsp stat=\"fail\"><err code=\"7\" msg=\"Seven\"/></rsp>", 500), 7,
       QStringLiteral("Seven")},
  };
  for (const Case &c : cases) {
    ScriptedPeer peer([&](const HttpRequest &, int) { return c.answer; });
    HVNRESTServer server(peer.url());
    server.setMaxNumberOfAttempts(1);
    const auto response = server.performGetCall(QStringLiteral("M"), {});
    EXPECT_EQ(response->errorCode(), c.code) << c.name;
    EXPECT_EQ(response->errorString(), c.message) << c.name;
    if (c.code == 0) continue;
    EXPECT_EQ(response->restError()->transfer, response->transferEnd()) << c.name;
    EXPECT_EQ(response->restError()->transfer.proxyRefused(), c.proxyRefused) << c.name;
    EXPECT_EQ(server.errorCode(), c.code) << c.name;
  }
}

// The log says what came: a reply without a byte, with its status, is no time-out.
TEST(RESTRepliesTest, AnEmptyReplyIsLoggedAsSuchNotAsATimeOut) {
  const test::TempHome home;
  const std::uint32_t savedFlags = gLogFlags.load();
  LogSetup::configure({});
  ScriptedPeer peer([](const HttpRequest &, int) { return reply({}, 500); });
  HVNRESTServer server(peer.url());
  server.setMaxNumberOfAttempts(1);
  EXPECT_EQ(server.performGetCall(QStringLiteral("Hostora.Info.Alive"), {})->errorCode(), 30002);
  gLogFlags.store(savedFlags);

  QString logged;
  for (const QFileInfo &file : QDir(Paths::logsDir()).entryInfoList(QDir::Files)) {
    QFile log(file.filePath());
    if (log.open(QIODevice::ReadOnly)) logged += QString::fromUtf8(log.readAll());
  }
  EXPECT_TRUE(logged.contains(u"Hostora.Info.Alive")) << qPrintable(logged);
  EXPECT_TRUE(logged.contains(u"got a reply without a body (HTTP status 500)"))
      << qPrintable(logged);
  EXPECT_FALSE(logged.contains(u"timed out")) << qPrintable(logged);
}

TEST(RESTTimeOutTest, ASlowButMovingReplyIsNotCutOff) {
  // Thirty bytes, one every 100 ms: three seconds in all, never a second of silence.
  const QByteArray body = okDocument("<v>" + QByteArray(8, 'x') + "</v>");
  ScriptedPeer peer([&](const HttpRequest &, int) {
    HttpResponse response = reply(body);
    response.trickleBytes = 1;
    response.trickleIntervalMs = 100 * 30 / static_cast<int>(body.size()) + 1;
    return response;
  });
  HVNRESTServer server(peer.url());
  server.setTimeOut(1);
  server.setMaxNumberOfAttempts(1);
  const auto start = std::chrono::steady_clock::now();
  const auto response = server.performGetCall(QStringLiteral("M"), {});
  EXPECT_GT(std::chrono::steady_clock::now() - start, 1500ms);
  EXPECT_EQ(response->errorCode(), 0) << qPrintable(response->errorString());
}

TEST(RESTTimeOutTest, SilenceLongerThanTheTimeOutFailsTheAttempt) {
  ScriptedPeer peer([](const HttpRequest &, int) {
    HttpResponse response = reply(okDocument());
    response.delayMs = 4000;
    return response;
  });
  HVNRESTServer server(peer.url());
  server.setTimeOut(1);
  server.setMaxNumberOfAttempts(1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(server.performGetCall(QStringLiteral("M"), {})->errorCode(), 30001);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3900ms);
}

TEST(RESTTimeOutTest, ALargeBodyThatKeepsMovingOutlastsTheTimeOut) {
  // The peer reads 1 MB every 500 ms through a small receive buffer: 8 MB take well over the
  // one-second time-out, but the body never stops moving for a second, also while the last
  // megabytes wait in the sender's socket buffer.
  ScriptedPeer peer(
      [](const HttpRequest &request, int) {
        return reply(okDocument("<size>" + QByteArray::number(request.body.size()) + "</size>"));
      },
      64 * 1024);
  peer.server.setBodyPace({1 << 20, 500, 0, 0});
  HVNRESTServer server(peer.url());
  server.setTimeOut(1);
  server.setMaxNumberOfAttempts(1);
  const QByteArray data(8 << 20, 'd');
  const auto start = std::chrono::steady_clock::now();
  const auto response = server.performPostCall(QStringLiteral("M"), {{QStringLiteral("fileData"), data}});
  EXPECT_GT(std::chrono::steady_clock::now() - start, 1500ms);
  ASSERT_EQ(response->errorCode(), 0) << qPrintable(response->errorString());
  EXPECT_GT(response->stringForTag("size").toLongLong(), data.size());
}

TEST(RESTTimeOutTest, AReplyTricklingWithinTheReadTimeOutEndsAtTheTimeLimit) {
  // Two bytes a second: never silent long enough for the read time-out, never finished.
  ScriptedPeer peer([](const HttpRequest &, int) {
    HttpResponse response = reply(okDocument("<v>" + QByteArray(400, 'v') + "</v>"));
    response.trickleBytes = 2;
    response.trickleIntervalMs = 1000;
    return response;
  });
  HVNRESTServer server(peer.url());
  server.setTimeOut(5);
  server.setTimeLimit(2);
  const auto response = server.performGetCall(QStringLiteral("M"), {});
  EXPECT_EQ(response->errorCode(), 30001);
  // The limit covers the whole call: no second attempt starts after it.
  EXPECT_EQ(peer.requests, 1);

  // A call's own limit replaces the server's.
  server.setTimeLimit(HVNRESTServer::kDefaultTimeLimitSeconds);
  RESTCallOptions options;
  options.timeLimitSeconds = 1;
  options.maxNumberOfAttempts = 1;
  EXPECT_EQ(server.performGetCall(QStringLiteral("M"), {}, options)->errorCode(), 30001);
}

TEST(RESTCancelTest, AStopRequestEndsAStalledReplyAtOnce) {
  ScriptedPeer peer([](const HttpRequest &, int) {
    HttpResponse response = reply(okDocument());
    response.delayMs = 60'000;
    return response;
  });
  std::stop_source stop;
  HVNRESTServer server(peer.url());
  server.setTimeOut(120);
  server.setStopToken(stop.get_token());
  std::atomic<std::chrono::steady_clock::time_point> stoppedAt{};
  std::jthread canceller([&] {
    // Once the peer holds the whole request, the call waits on its silence.
    test::waitUntil([&] { return peer.requests > 0; });
    stoppedAt = std::chrono::steady_clock::now();
    stop.request_stop();
  });
  const auto response = server.performGetCall(QStringLiteral("M"), {});
  const auto ended = std::chrono::steady_clock::now();
  canceller.join();
  EXPECT_EQ(response->errorCode(), 30001);
  EXPECT_LT(ended - stoppedAt.load(), 1s);
  EXPECT_EQ(peer.requests, 1);  // and no further attempt
}

class CountingObserver : public HVNRESTCallProgressObserver {
 public:
  explicit CountingObserver(qint64 stopAt) : mStopAt(stopAt) {}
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
  peer.server.setBodyPace({64 * 1024, 20, 0, 0});
  HVNRESTServer server(peer.url());
  server.setMaxNumberOfAttempts(2);
  CountingObserver observer(1);  // no once the first byte is out
  const auto response =
      server.performPostCall(QStringLiteral("M"), {{QStringLiteral("fileData"), QByteArray(32 << 20, 'x')}},
                             {}, RESTScheme::Plain, &observer, 7);
  EXPECT_EQ(response->errorCode(), 30001);
  EXPECT_GT(observer.calls, 0);
  EXPECT_EQ(peer.requests, 0);  // the peer never got a whole request
  EXPECT_FALSE(response->transferEnd().bodyDelivered);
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
  EXPECT_EQ(peer.requests, 1);
  // The caller learns that the service may have acted on it.
  EXPECT_TRUE(posted->transferEnd().bodyDelivered);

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
  EXPECT_EQ(peer.server.connectionsAccepted(), 1);
}

}  // namespace
}  // namespace vesk
