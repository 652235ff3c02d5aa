// One table from what an HTTP exchange ended in to the failure a web destination reports.

#include <gtest/gtest.h>

#include "sharing/ShareFailureMessageFactory.h"
#include "sharing/TransferShareError.h"
#include "support/TableRows.h"

namespace vesk {
namespace {

using Kind = ShareError::Kind;
using Outcome = HttpExchange::Outcome;

TEST(TransferShareErrorTest, EachOutcomeAndStatusHasOneKind) {
  const struct {
    Outcome outcome;
    long status;
    std::optional<Kind> kind;  // nothing: no failure
  } cases[] = {
      {Outcome::Completed, 200, std::nullopt},
      {Outcome::Completed, 204, std::nullopt},
      {Outcome::Completed, 302, std::nullopt},
      {Outcome::Completed, 400, Kind::ServerRefused},
      {Outcome::Completed, 401, Kind::AuthenticationRefused},
      {Outcome::Completed, 403, Kind::AuthenticationRefused},
      {Outcome::Completed, 404, Kind::ServerRefused},
      {Outcome::Completed, 407, Kind::AuthenticationRefused},
      {Outcome::Completed, 413, Kind::TooLarge},
      {Outcome::Completed, 500, Kind::ServerRefused},
      {Outcome::Completed, 503, Kind::ServerRefused},
      {Outcome::Failed, 0, Kind::ConnectionFailed},
      {Outcome::SSLFailed, 0, Kind::Untrusted},
      {Outcome::TimedOut, 0, Kind::ConnectionFailed},
      {Outcome::TooLarge, 200, Kind::TooLarge},
      {Outcome::Cancelled, 0, Kind::UploadCancelled},
  };
  test::forEachRow(cases, [&](const auto &c) {
    SCOPED_TRACE(testing::Message() << "outcome " << int(c.outcome) << ", status " << c.status);
    const std::optional<ShareError> error = shareErrorForTransfer({c.outcome, c.status});
    ASSERT_EQ(error.has_value(), c.kind.has_value());
    if (!error) return;
    EXPECT_EQ(error->kind, *c.kind);
    EXPECT_FALSE(error->title.isEmpty());
    EXPECT_FALSE(error->message.isEmpty());
    if (c.status > 0 && c.outcome != Outcome::Cancelled) {
      EXPECT_EQ(error->httpStatus, int(c.status));
    }
  });
}

TEST(TransferShareErrorTest, TheStatusStaysOutOfTheNotification) {
  const std::optional<ShareError> refused = shareErrorForTransfer({Outcome::Completed, 502});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->toDictionary(),
            ShareFailureMessageFactory::unknownErrorMessage().toDictionary());
  EXPECT_EQ(shareErrorForTransfer({Outcome::Cancelled, 0}),
            ShareFailureMessageFactory::uploadCanceledMessage());
}

}  // namespace
}  // namespace vesk
