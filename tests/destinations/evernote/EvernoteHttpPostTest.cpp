/*
 * Tests postThriftMessage against a loopback HTTPS server whose certificate comes from a throwaway
 * local authority kept in a temporary directory. The fixture builds every request with that
 * authority's certificate file and a one-second stall limit, and each case changes one field of
 * that default: trust, scheme, stall limit or stop token. A reply converts to false on failure,
 * and its error() carries the Kind that each case checks.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "destinations/evernote/EvernoteHttpPost.h"
#include "support/Wait.h"
#include "support/net/LocalCertificateAuthority.h"
#include "support/net/LoopbackHttpServer.h"

namespace vesk {
namespace {

using Kind = EvernoteHttpFailure::Kind;
using test::HttpRequest;
using test::HttpResponse;
using test::LoopbackHttpServer;

class EvernoteHttpPostTest : public ::testing::Test {
 protected:
  // The URL takes the host and port of the running server, so each server instance gets its own
  // address. The one-second stall limit keeps the timed-out case short.
  EvernoteHttpRequest request(const LoopbackHttpServer &server) const {
    EvernoteHttpRequest made;
    made.url = "https://" + server.hostAndPort().toUtf8() + "/edam/user";
    made.body = QByteArray("\x80\x01\x00\x01", 4);
    made.caCertificatesFile = authority.certificateFile();
    made.stallTimeOutSeconds = 1;
    return made;
  }
  LoopbackHttpServer::TlsFiles tls() {
    return authority.issueServerCertificate("server", {"localhost"}, {"127.0.0.1"});
  }

  // dir is declared before authority, and members are built in declaration order, so the directory
  // exists when the authority is created inside it.
  QTemporaryDir dir;
  test::LocalCertificateAuthority authority{dir.path()};
};

TEST_F(EvernoteHttpPostTest, OnePostOfTheMessageAsThrift) {
  HttpRequest seen;
  LoopbackHttpServer server(
      [&](const HttpRequest &in) {
        seen = in;
        HttpResponse out;
        out.body = "reply";
        return out;
      },
      tls());
  const auto reply = postThriftMessage(request(server));
  ASSERT_TRUE(reply) << qPrintable(reply.error().description);
  EXPECT_EQ(*reply, "reply");
  // The handler stored the request it received, so its method, target, headers and body can be
  // checked after the reply.
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.target, "/edam/user");
  EXPECT_EQ(seen.header("content-type"), "application/x-thrift");
  EXPECT_EQ(seen.body, QByteArray("\x80\x01\x00\x01", 4));
  EXPECT_TRUE(seen.secure);
}

TEST_F(EvernoteHttpPostTest, EveryFailureHasItsKind) {
  const struct {
    const char *what;
    HttpResponse response;
    Kind kind;
  } cases[] = {
      {"status 500", {.status = 500, .reason = "Internal Server Error"}, Kind::BadReply},
      {"connection dropped", {.action = HttpResponse::Action::Close}, Kind::NoConnection},
      {"stalled", {.delayMs = 4000}, Kind::TimedOut},
  };
  // The stalled case delays 4000 ms against the one-second stall limit, so the post gives up
  // before the server answers. Each case gets its own server, which answers every request with
  // that case's response.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackHttpServer server([&](const HttpRequest &) { return c.response; }, tls());
    const auto reply = postThriftMessage(request(server));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, c.kind);
  }
}

TEST_F(EvernoteHttpPostTest, AnUntrustedCertificateOrPlainHttpNeverCarriesTheMessage) {
  bool reached = false;
  LoopbackHttpServer secure(
      [&](const HttpRequest &) {
        reached = true;
        return HttpResponse{};
      },
      tls());
  EvernoteHttpRequest untrusted = request(secure);
  // With no certificate file, only the system's authorities are consulted. The failure then shows
  // as NoConnection, not as a separate trust kind.
  untrusted.caCertificatesFile.clear();  // the system's authorities do not know ours
  EXPECT_EQ(postThriftMessage(untrusted).error().kind, Kind::NoConnection);

  LoopbackHttpServer plain([&](const HttpRequest &) {
    reached = true;
    return HttpResponse{};
  });
  EvernoteHttpRequest clear = request(plain);
  // This server has no TLS and the URL is switched to http. The post must fail, and reached still
  // being false shows that neither handler ever received a request.
  clear.url = "http://" + plain.hostAndPort().toUtf8() + "/edam/user";
  EXPECT_FALSE(postThriftMessage(clear));
  EXPECT_FALSE(reached);
}

TEST_F(EvernoteHttpPostTest, TheStopTokenEndsAStalledExchange) {
  std::atomic<bool> held = false;
  LoopbackHttpServer server(
      [&](const HttpRequest &) {
        held = true;
        return HttpResponse{.delayMs = 20000};
      },
      tls());
  std::stop_source stop;
  EvernoteHttpRequest stalled = request(server);
  // The stall limit is raised to 60 seconds so that only the stop request can end the exchange
  // within the server's 20-second delay.
  stalled.stallTimeOutSeconds = 60;
  stalled.stop = stop.get_token();
  // std::jthread joins in its destructor, so the canceller finishes before the captured stop
  // source and flag go out of scope.
  std::jthread canceller([&] {
    // Once the server holds the whole request, the exchange waits on its silence.
    test::waitUntil([&] { return held.load(); });
    stop.request_stop();
  });
  EXPECT_EQ(postThriftMessage(stalled).error().kind, Kind::Cancelled);
}

}  // namespace
}  // namespace vesk
