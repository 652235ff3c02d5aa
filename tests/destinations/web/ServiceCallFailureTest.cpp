// How a REST call's failure reaches a web destination: the exchange's end as the HTTP client
// reported it, and the one rule for a service that may have acted on a request.

#include <gtest/gtest.h>

#include <atomic>
#include <stop_token>
#include <thread>

#include "destinations/web/ServiceCallFailure.h"
#include "net/HVNRESTServer.h"
#include "support/Wait.h"
#include "support/net/LoopbackHttpServer.h"

namespace vesk {
namespace {

using test::HttpRequest;
using test::HttpResponse;
using test::LoopbackHttpServer;

HttpResponse failureTestReply(const QByteArray &body, int status) {
  HttpResponse response;
  response.status = status;
  response.body = body;
  response.headers.emplace_back("Content-Type", "text/xml");
  return response;
}

// A failed call's failure as the client makes it, with what the share decides on.
TEST(ServiceCallFailureTest, TheCallsExchangeEndGivesTheKindAndWhetherTheServiceMayHaveActed) {
  using Kind = ShareError::Kind;
  using Outcome = HttpExchange::Outcome;
  const QByteArray refusal =
      R"(<?xml version="1.0"?><rsp stat="fail"><err code="98" msg="Invalid auth"/></rsp>)";
  const struct {
    const char *name;
    HttpResponse answer;
    Outcome outcome;
    std::optional<Kind> kind;
    bool mayHaveActed;
    bool get = false;  // a call without a body (the hosting service's deletes)
  } rows[] = {
      // The service's own refusal in a reply it could read: it did nothing.
      {"refusal", failureTestReply(refusal, 200), Outcome::Completed, std::nullopt, false},
      {"refusal with 403", failureTestReply(refusal, 403), Outcome::Completed, Kind::AuthenticationRefused,
       false},
      // A server error, even with an error of its own, may hide a done request.
      {"500 with an error", failureTestReply(refusal, 500), Outcome::Completed, Kind::ServerRefused, true},
      {"unreadable reply", failureTestReply("<html>busy</html>", 502), Outcome::Completed,
       Kind::ServerRefused, true},
      // The whole request arrived and the answer was lost.
      {"reply lost", HttpResponse{.action = HttpResponse::Action::Close}, Outcome::Failed,
       Kind::ConnectionFailed, true},
      // A GET reached the service whole once it answered; without an answer nobody can say.
      {"GET answered 500 with an error", failureTestReply(refusal, 500), Outcome::Completed,
       Kind::ServerRefused, true, true},
      {"GET refused", failureTestReply(refusal, 200), Outcome::Completed, std::nullopt, false,
       true},
      {"GET's reply lost", HttpResponse{.action = HttpResponse::Action::Close}, Outcome::Failed,
       Kind::ConnectionFailed, false, true},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    LoopbackHttpServer peer([&](const HttpRequest &) { return row.answer; });
    HVNRESTServer server(peer.hostAndPort() + QStringLiteral("/api/"));
    server.setMaxNumberOfAttempts(1);
    const RESTParameters parameters{{QStringLiteral("a"), QStringLiteral("1")}};
    const auto response = row.get ? server.performGetCall(QStringLiteral("M"), parameters)
                                  : server.performPostCall(QStringLiteral("M"), parameters);
    const ServiceCallFailure failure = ServiceCallFailure::of(response.get());
    EXPECT_EQ(failure.transfer().outcome, row.outcome);
    const std::optional<ShareError> error = failure.transferError();
    EXPECT_EQ(error ? std::optional(error->kind) : std::nullopt, row.kind);
    EXPECT_EQ(failure.mayHaveActed(), row.mayHaveActed);
  }
}

TEST(ServiceCallFailureTest, AStoppedCallIsTheUsersCancelNotALostNetwork) {
  using Kind = ShareError::Kind;
  using Outcome = HttpExchange::Outcome;
  std::atomic<int> requests = 0;
  LoopbackHttpServer peer([&](const HttpRequest &) {
    ++requests;
    HttpResponse response = failureTestReply("<rsp stat=\"ok\"/>", 200);
    response.delayMs = 60'000;
    return response;
  });
  std::stop_source stop;
  HVNRESTServer server(peer.hostAndPort() + QStringLiteral("/api/"));
  server.setStopToken(stop.get_token());
  std::jthread canceller([&] {
    test::waitUntil([&] { return requests > 0; });
    stop.request_stop();
  });
  const auto response = server.performGetCall(QStringLiteral("M"), {});
  const ServiceCallFailure failure = ServiceCallFailure::of(response.get());
  EXPECT_EQ(failure.transfer().outcome, Outcome::Cancelled);
  ASSERT_TRUE(failure.transferError());
  EXPECT_EQ(failure.transferError()->kind, Kind::UploadCancelled);
}

// The rule every client's failure applies (REST calls, the video service, the notes service).
TEST(ServiceCallFailureTest, TheServiceMayHaveActedByOneRule) {
  using Outcome = HttpExchange::Outcome;
  const struct {
    TransferEnd end;
    bool answerRead;
    bool mayHaveActed;
  } rows[] = {
      {{Outcome::Failed, 0, false}, false, false},       // nothing reached it
      {{Outcome::Failed, 0, true}, false, true},         // the reply was lost
      {{Outcome::TimedOut, 0, true}, false, true},
      {{Outcome::Cancelled, 0, true}, false, true},
      {{Outcome::Completed, 200, true}, true, false},    // its own refusal
      {{Outcome::Completed, 200, true}, false, true},    // a reply it cannot read
      {{Outcome::Completed, 403, true}, true, false},
      {{Outcome::Completed, 503, true}, true, true},     // a server error
      {{Outcome::Completed, 407, true}, false, false},   // the proxy forwarded nothing
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::Message() << int(row.end.outcome) << " " << row.end.httpStatus << " "
                                    << row.answerRead);
    EXPECT_EQ(row.end.mayHaveActed(row.answerRead), row.mayHaveActed);
  }
}

}  // namespace
}  // namespace vesk
