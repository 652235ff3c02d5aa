// The one HTTP client against loopback peers: its own bounds (stall, total time, reply cap), a
// cancel in every phase, whether the body was delivered, and a proxy that wants a login.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "log/HVLog.h"
#include "net/HttpExchange.h"
#include "net/MultipartBody.h"
#include "support/FolderContents.h"
#include "support/KillNine.h"
#include "support/TableRows.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "support/net/LocalCertificateAuthority.h"
#include "support/net/LoopbackHttpProxy.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/net/SocketQueues.h"

namespace vesk {
namespace {

using namespace std::chrono_literals;
using HttpExchange::Outcome;
using test::HttpRequest;
using test::HttpResponse;
using test::LoopbackHttpServer;

HttpResponse answer(const QByteArray &body, int status = 200) {
  HttpResponse response;
  response.status = status;
  response.body = body;
  return response;
}

// A peer that answers every request as the test says and counts what reached it whole.
struct Peer {
  explicit Peer(std::function<HttpResponse(const HttpRequest &)> script,
                int receiveBufferBytes = 0)
      : server(
            [this, script = std::move(script)](const HttpRequest &request) {
              ++requests;
              return script(request);
            },
            std::nullopt, receiveBufferBytes) {}
  QByteArray url(const char *path = "/x") const {
    return "http://" + server.hostAndPort().toLatin1() + path;
  }
  std::atomic<int> requests = 0;
  LoopbackHttpServer server;
};

HttpExchange::Request post(const QByteArray &url, qsizetype bytes) {
  HttpExchange::Request request;
  request.method = HttpExchange::Method::Post;
  request.url = url;
  request.plainBody = HttpExchange::Request::PlainBody{QByteArray(bytes, 'b'), "text/plain"};
  return request;
}

// A body that waits in the sending socket for seconds while a slow peer reads it, and that peer's
// receive buffer: most of the body has not been sent yet while the peer reads.
constexpr qsizetype kBodyInTheSocket = 3 << 20;
constexpr int kSmallReceiveBuffer = 64 * 1024;

// A peer reading slowly through a small receive buffer, its answer as the test says. With
// `followsAnother` the peer first answers a call on the same connection (as a token check comes
// before an upload), so the exchange under test runs on a connection kept from the one before.
struct SlowPeer : Peer {
  SlowPeer(HttpResponse response, bool slowReader, bool followsAnother)
      : Peer(
            [this, response = std::move(response), followsAnother](const HttpRequest &) {
              return followsAnother && requests == 1 ? answer("before") : response;
            },
            slowReader ? kSmallReceiveBuffer : 0) {
    if (slowReader) server.setBodyPace(LoopbackHttpServer::kSlowReader);
  }
  // The call before, on the connection the exchange under test then takes over.
  ::testing::AssertionResult callBefore() {
    HttpExchange::Request before;
    before.url = url("/before");
    const HttpExchange::Result result = HttpExchange::perform(before);
    if (result.outcome != Outcome::Completed || result.reply != "before")
      return ::testing::AssertionFailure()
             << "the call before failed: " << qPrintable(result.failure);
    return ::testing::AssertionSuccess();
  }
};

// Each bound ends the exchange with its own outcome, long before the peer would have finished. A
// peer that keeps taking a body is not stalled, also while the body's last megabytes wait in the
// socket after all of it was handed over, and also on a connection kept from an exchange before.
TEST(HttpExchangeTest, EachBoundEndsTheExchangeWithItsOutcome) {
  const auto stallOfOneSecond = [](HttpExchange::Request &request) { request.timeOutSeconds = 1; };
  const HttpResponse silent = [] {
    HttpResponse late = answer("late");
    late.delayMs = 60'000;
    return late;
  }();
  const struct {
    const char *name;
    HttpResponse response;
    std::function<void(HttpExchange::Request &)> adjust;
    Outcome outcome;
    bool slowReader = false;      // a body of megabytes, taken slowly
    bool followsAnother = false;  // on the connection of a call before
  } cases[] = {
      {"stall: a minute of silence", silent, stallOfOneSecond, Outcome::TimedOut},
      {"stall: a minute of silence, on a kept connection", silent, stallOfOneSecond,
       Outcome::TimedOut, false, true},
      {"stall: a slow reader takes the body in the socket for longer than the stall time-out",
       answer("taken"), stallOfOneSecond, Outcome::Completed, true},
      {"stall: the same slow reader, on a kept connection", answer("taken"), stallOfOneSecond,
       Outcome::Completed, true, true},
      {"total: two bytes a second, never silent for the stall time-out",
       [] {
         HttpResponse trickle = answer(QByteArray(400, 't'));
         trickle.trickleBytes = 2;
         trickle.trickleIntervalMs = 1000;
         return trickle;
       }(),
       [](HttpExchange::Request &request) {
         request.timeOutSeconds = 5;
         request.deadline = HttpExchange::Clock::now() + 2s;
       },
       Outcome::TimedOut},
      {"reply cap", answer(QByteArray(1000, 'r')),
       [](HttpExchange::Request &request) { request.maxReplyBytes = 100; }, Outcome::TooLarge},
      {"within every bound", answer("fine"), [](HttpExchange::Request &) {}, Outcome::Completed},
  };
  test::forEachRow(cases, [&](const auto &c) {
    SlowPeer peer(c.response, c.slowReader, c.followsAnother);
    if (c.followsAnother) {
      ASSERT_TRUE(peer.callBefore());
    }
    HttpExchange::Request request;
    request.url = peer.url();
    if (c.slowReader) request = post(peer.url(), kBodyInTheSocket / 2);
    c.adjust(request);
    const HttpExchange::Result result = HttpExchange::perform(request);
    EXPECT_EQ(result.outcome, c.outcome) << qPrintable(result.failure);
    EXPECT_EQ(result.reply.isEmpty(), c.outcome != Outcome::Completed);
    EXPECT_EQ(peer.server.connectionsAccepted(), 1);
  });
}

// A stop request ends the exchange within a second in every phase; the result says whether the
// service got the whole body, since only then may it have acted on it. A body given up is never
// completed behind the program's back: not by the bytes still waiting in the socket either. The
// progress says what the peer has received, never what only waits in the socket; all of it holds
// on a connection kept from a call before too.
TEST(HttpExchangeTest, ACancelEndsEveryPhaseWithinASecondAndSaysWhetherTheBodyWentOut) {
  enum class Phase { Sending, InTheSocket, WaitingForTheReply };
  const struct {
    const char *name;
    Phase phase;
    bool bodyFullySent;
    bool followsAnother = false;
  } cases[] = {
      {"waiting for the reply to a body the service has", Phase::WaitingForTheReply, true},
      {"waiting for the reply, on a kept connection", Phase::WaitingForTheReply, true, true},
      {"sending the body", Phase::Sending, false},
      {"the whole body written, the peer still reading it", Phase::InTheSocket, false},
      {"the whole body written, the peer still reading it, on a kept connection",
       Phase::InTheSocket, false, true},
  };
  test::forEachRow(cases, [&](const auto &c) {
    HttpResponse late = answer("late");
    late.delayMs = 60'000;
    SlowPeer peer(late, c.phase == Phase::InTheSocket, c.followsAnother);
    // Read slowly, so the body is still on its way while the test looks.
    if (c.phase == Phase::Sending) peer.server.setBodyPace({64 * 1024, 50, 0, 0});
    const int requestsBefore = c.followsAnother ? 1 : 0;
    const qsizetype size = c.phase == Phase::Sending       ? 64 << 20
                           : c.phase == Phase::InTheSocket ? kBodyInTheSocket
                                                           : 1000;
    HttpExchange::Request request = post(peer.url(), size);
    request.timeOutSeconds = 120;
    std::atomic<qint64> sent = 0;
    std::atomic<qint64> mostAheadOfThePeer = 0;
    request.progress = [&](qint64 bytes, qint64) {
      sent = bytes;
      const qint64 ahead = bytes - peer.server.bodyBytesRead();
      if (ahead > mostAheadOfThePeer) mostAheadOfThePeer = ahead;
      return true;
    };
    std::stop_source stop;
    request.stop = stop.get_token();
    std::atomic<bool> calledBefore = false;
    auto running = std::async(std::launch::async, [&] {
      // The call before goes on this thread, whose connection the exchange then takes over.
      if (c.followsAnother) calledBefore = bool(peer.callBefore());
      return HttpExchange::perform(request);
    });
    ASSERT_TRUE(test::waitUntil([&] {
      switch (c.phase) {
        case Phase::Sending:
          return sent > 0;
        case Phase::InTheSocket: {
          // What the peer read, and what the kernel holds of the rest on its way, make the whole
          // body: all of it has been handed to the socket.
          const qint64 read = peer.server.bodyBytesRead();
          const test::SocketQueues queues = test::socketQueuesOf(peer.server.port());
          return read + queues.unread + queues.unacknowledged >= size;
        }
        case Phase::WaitingForTheReply:
          break;
      }
      return peer.requests > requestsBefore;
    }));
    if (c.phase == Phase::InTheSocket) {
      ASSERT_EQ(peer.requests, requestsBefore)
          << "the peer read the body faster than the test looked";
    }
    const auto stoppedAt = HttpExchange::Clock::now();
    stop.request_stop();
    ASSERT_TRUE(test::waitUntil([&] { return running.wait_for(0s) == std::future_status::ready; }));
    const auto ended = HttpExchange::Clock::now();
    const HttpExchange::Result result = running.get();
    EXPECT_EQ(calledBefore, c.followsAnother);
    EXPECT_EQ(result.outcome, Outcome::Cancelled) << qPrintable(result.failure);
    EXPECT_LT(ended - stoppedAt, 1s);
    EXPECT_EQ(result.bodyFullySent, c.bodyFullySent);
    // The peer's receive buffer holds what it acknowledged and has not read yet.
    if (c.phase == Phase::InTheSocket) {
      EXPECT_LE(mostAheadOfThePeer, 4 * kSmallReceiveBuffer);
    }
    EXPECT_EQ(peer.server.connectionsAccepted(), 1);
    if (c.bodyFullySent) return;
    EXPECT_TRUE(test::waitUntil([&] { return peer.server.bodiesCutShort() == 1; }))
        << "the peer is still getting the body";
    EXPECT_EQ(peer.requests, requestsBefore) << "the peer got the whole body after the cancel";
  });
}

// A process killed while its body waits in the socket sends no more of it: the kernel, which
// closes the socket, discards the rest instead of delivering it.
TEST(HttpExchangeTest, AKilledProcessSendsNoMoreOfItsBody) {
  SlowPeer peer(answer("too late"), true, false);
  ASSERT_TRUE(test::forkAndKillNine([&](const test::KillPoint &killHere) {
    // A thread of the child's own: the exchange's handles are the thread's.
    std::thread([&] {
      HttpExchange::Request request = post(peer.url(), kBodyInTheSocket);
      request.progress = [&](qint64 received, qint64 total) {
        // Killed once the whole body is in the socket.
        if (received + test::socketQueuesOf(peer.server.port()).unacknowledged >= total) killHere();
        return true;
      };
      (void)HttpExchange::perform(request);
    }).join();
  }));
  EXPECT_TRUE(test::waitUntil([&] { return peer.server.bodiesCutShort() == 1; }))
      << "the peer is still getting the body";
  EXPECT_EQ(peer.requests, 0) << "the peer got the whole body after the kill";
}

// A connection lost after the body reached the service is no answer, and the result says the body
// went out; one that never opened says it did not.
TEST(HttpExchangeTest, TheResultSaysWhetherTheWholeBodyWasDelivered) {
  Peer dropping([](const HttpRequest &) {
    HttpResponse drop;
    drop.action = HttpResponse::Action::Close;
    return drop;
  });
  HttpExchange::Result result = HttpExchange::perform(post(dropping.url(), 200 * 1024));
  EXPECT_EQ(result.outcome, Outcome::Failed);
  EXPECT_TRUE(result.bodyFullySent);
  EXPECT_EQ(dropping.requests, 1) << "nothing is sent twice";

  // On a connection kept open from an earlier exchange, libcurl would send a body it holds again
  // by itself when the connection drops without a reply: the service would act on it twice.
  std::atomic<bool> drop = false;
  Peer keptOpen([&](const HttpRequest &) {
    HttpResponse reply = answer("ok");
    if (drop) reply.action = HttpResponse::Action::Close;
    return reply;
  });
  ASSERT_EQ(HttpExchange::perform(post(keptOpen.url(), 100)).outcome, Outcome::Completed);
  drop = true;
  result = HttpExchange::perform(post(keptOpen.url(), 100));
  EXPECT_EQ(result.outcome, Outcome::Failed);
  EXPECT_TRUE(result.bodyFullySent);
  EXPECT_EQ(keptOpen.requests, 2) << "a body the service took was sent again";

  QByteArray closed;
  {
    Peer gone([](const HttpRequest &) { return answer({}); });
    closed = gone.url();
  }
  result = HttpExchange::perform(post(closed, 1000));
  EXPECT_EQ(result.outcome, Outcome::Failed);
  EXPECT_FALSE(result.bodyFullySent);
}

// A failed exchange is logged, its address without user information and with the values of
// secret parameters replaced, also of those the log's own redaction does not know.
TEST(HttpExchangeTest, AFailureIsLoggedWithoutTheAddresssSecrets) {
  test::TempHome home;
  QByteArray closed;
  {
    Peer gone([](const HttpRequest &) { return answer({}); });
    closed = gone.server.hostAndPort().toLatin1();
  }
  const std::uint32_t savedFlags = gLogFlags.exchange(0xffffffffu);
  HttpExchange::Request request;
  request.url = "http://ann:pw-in-the-url@" + closed +
                "/x?activateCode=C0DE42&userPasswordHash=H4SH99&name=ann";
  EXPECT_EQ(HttpExchange::perform(request).outcome, Outcome::Failed);
  gLogFlags = savedFlags;
  EXPECT_TRUE(test::everyFileIn(home.path()).contains("name=ann"))
      << "the failure was logged where the scan looks";
  EXPECT_TRUE(test::noFileHoldsASecret(home.path(), {"C0DE42", "H4SH99", "pw-in-the-url"}));
}

// Logins for the proxy: the request's own delegate, else the program's; each counts its asks.
struct ProxyLogins : HVNRESTProxyCredentialDelegate {
  std::optional<RESTProxyCredentials> getCredentialsForProxy(const QString &host, bool) override {
    std::lock_guard lock(mutex);
    askedFor.append(host);
    return login;
  }
  void clearCredentialsForProxy(const QString &) override { ++cleared; }
  std::optional<RESTProxyCredentials> knownCredentialsForProxy(const QString &) override {
    return std::nullopt;
  }
  std::mutex mutex;
  QStringList askedFor;
  std::optional<RESTProxyCredentials> login;
  std::atomic<int> cleared = 0;
};

// Behind a proxy that wants a login, every kind of exchange asks for one and goes through with it:
// plain requests and bodies (sent again, since the proxy forwarded nothing) and TLS tunnels.
TEST(HttpExchangeTest, AProxysLoginIsAskedForAndEveryExchangeGoesThroughWithIt) {
  qunsetenv("no_proxy");  // loopback addresses go through the proxy too
  qunsetenv("NO_PROXY");
  QTemporaryDir folder;
  test::LocalCertificateAuthority authority(folder.path());
  ASSERT_TRUE(authority.isValid());
  std::atomic<int> reached = 0;
  QByteArray lastBody;
  std::mutex mutex;
  const auto handler = [&](const HttpRequest &request) {
    ++reached;
    std::lock_guard lock(mutex);
    lastBody = request.body;
    return answer("through");
  };
  LoopbackHttpServer plain(handler);
  LoopbackHttpServer secure(
      handler, authority.issueServerCertificate(QStringLiteral("peer"), {}, {"127.0.0.1"}));
  test::LoopbackHttpProxy proxy(QStringLiteral("office"), QStringLiteral("pr0xy"));
  const QString proxyAddress = proxy.hostAndPort();
  const QByteArray body(300 * 1024, 'm');
  const auto multipart = MultipartBody::create({{QStringLiteral("a"), QStringLiteral("1")}},
                                               {{QStringLiteral("file"), body}});
  const struct {
    const char *name;
    HttpExchange::Request request;
  } cases[] = {
      {"GET",
       [&] {
         HttpExchange::Request request;
         request.url = "http://" + plain.hostAndPort().toLatin1() + "/g";
         return request;
       }()},
      {"POST of bytes",
       [&] {
         HttpExchange::Request request = post("http://" + plain.hostAndPort().toLatin1() + "/p", 0);
         request.plainBody->bytes = body;
         return request;
       }()},
      {"POST of a streamed body",
       [&] {
         HttpExchange::Request request;
         request.method = HttpExchange::Method::Post;
         request.url = "http://" + plain.hostAndPort().toLatin1() + "/s";
         request.body = &multipart;
         return request;
       }()},
      {"HTTPS through a tunnel",
       [&] {
         HttpExchange::Request request;
         request.url = "https://" + secure.hostAndPort().toLatin1() + "/t";
         request.caCertificatesFile = authority.certificateFile();
         request.httpsOnly = true;
         return request;
       }()},
  };
  auto logins = std::make_shared<ProxyLogins>();
  logins->login = RESTProxyCredentials{QStringLiteral("office"), QStringLiteral("pr0xy"), {}};
  installProxyLogins(logins);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    reached = 0;
    logins->askedFor.clear();
    HttpExchange::Request request = c.request;
    request.httpProxy = proxyAddress;
    const HttpExchange::Result result = HttpExchange::perform(request);
    EXPECT_EQ(result.outcome, Outcome::Completed) << qPrintable(result.failure);
    EXPECT_EQ(result.httpStatus, 200);
    EXPECT_EQ(result.reply, "through");
    EXPECT_EQ(logins->askedFor, QStringList{QStringLiteral("127.0.0.1")});
    EXPECT_EQ(reached, 1);
    if (request.method == HttpExchange::Method::Post) {
      std::lock_guard lock(mutex);
      EXPECT_TRUE(lastBody.contains(body));
    }
  }
  EXPECT_GE(proxy.challenges(), 4);
  EXPECT_EQ(proxy.tunnels(), 1);

  // A wrong login is cleared and asked for again, three times; then the exchange ends with the
  // proxy's 407 and nothing reached the service.
  logins->login = RESTProxyCredentials{QStringLiteral("office"), QStringLiteral("wrong"), {}};
  logins->askedFor.clear();
  reached = 0;
  HttpExchange::Request request = cases[0].request;
  request.httpProxy = proxyAddress;
  HttpExchange::Result result = HttpExchange::perform(request);
  EXPECT_EQ(result.outcome, Outcome::Completed);
  EXPECT_EQ(result.httpStatus, 407);
  EXPECT_EQ(logins->askedFor.size(), 3);
  EXPECT_EQ(logins->cleared, 2);
  EXPECT_EQ(reached, 0);

  // Work the user did not start asks no one and clears nothing: it ends with the 407 and names the
  // proxy that wanted a login.
  {
    logins->askedFor.clear();
    logins->cleared = 0;
    const UnaskedProxyLogins unasked;
    result = HttpExchange::perform(request);
    EXPECT_EQ(result.httpStatus, 407);
    EXPECT_TRUE(logins->askedFor.isEmpty());
    EXPECT_EQ(logins->cleared, 0);
    EXPECT_EQ(unasked.proxiesWantingALogin(), QStringList{QStringLiteral("127.0.0.1")});
    EXPECT_EQ(reached, 0);
  }

  // The request's own delegate comes first; with none at all the 407 is the answer.
  ProxyLogins own;
  own.login = RESTProxyCredentials{QStringLiteral("office"), QStringLiteral("pr0xy"), {}};
  logins->askedFor.clear();
  request.proxyLogins = &own;
  EXPECT_EQ(HttpExchange::perform(request).httpStatus, 200);
  EXPECT_EQ(own.askedFor.size(), 1);
  EXPECT_TRUE(logins->askedFor.isEmpty());
  installProxyLogins(nullptr);
  request.proxyLogins = nullptr;
  result = HttpExchange::perform(request);
  EXPECT_EQ(result.outcome, Outcome::Completed);
  EXPECT_EQ(result.httpStatus, 407);
}

// Redirects are followed only when asked and only to the schemes allowed; an HTTPS-only exchange
// never sends a request in the clear.
TEST(HttpExchangeTest, RedirectsAndHttpsOnly) {
  Peer peer([](const HttpRequest &request) {
    if (request.target == "/moved") {
      HttpResponse moved = answer({}, 302);
      moved.headers.emplace_back("Location", "/here");
      return moved;
    }
    return answer("here");
  });
  HttpExchange::Request request;
  request.url = peer.url("/moved");
  EXPECT_EQ(HttpExchange::perform(request).httpStatus, 302);
  request.maxRedirects = 2;
  QByteArray sunk;
  request.replySink = [&](QByteArrayView bytes) {
    sunk.append(bytes);
    return true;
  };
  const HttpExchange::Result followed = HttpExchange::perform(request);
  EXPECT_EQ(followed.httpStatus, 200);
  EXPECT_TRUE(followed.finalUrl.endsWith("/here"));
  EXPECT_EQ(sunk, "here");
  EXPECT_TRUE(followed.reply.isEmpty());

  peer.requests = 0;
  request.httpsOnly = true;
  EXPECT_EQ(HttpExchange::perform(request).outcome, Outcome::Failed);
  EXPECT_EQ(peer.requests, 0);
}

}  // namespace
}  // namespace vesk
