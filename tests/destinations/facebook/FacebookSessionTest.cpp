// The session the login page hands back in the "next" address: its pieces, the ones skipped, and
// the addresses that carry none.

#include <gtest/gtest.h>

#include "destinations/facebook/FacebookSession.h"

namespace vesk {
namespace {

QUrl next(const QByteArray &session) {
  return QUrl(QString::fromLatin1("http://127.0.0.1:4000/p/successFacebookAuth?a=1&session=" +
                                  QUrl::toPercentEncoding(session)));
}

TEST(FacebookSessionTest, TheSessionPiecesAreTakenAndOddPiecesSkipped) {
  const auto session = FacebookSession::fromURL(
      next(R"({"session_key":"3.SK-100","uid":"100","expires":0,"secret":"SEC","sig":"ab"})"));
  ASSERT_TRUE(session);
  EXPECT_EQ(session->sessionKey, "3.SK-100");
  EXPECT_EQ(session->uid, "100");
  EXPECT_EQ(session->secret, "SEC");

  // A piece with two colons and one with none are skipped; single quotes are trimmed too.
  const auto skipped = FacebookSession::fromURL(
      next(R"({'session_key':'K','uid':'7','secret':'a:b','noColon','secret':'S2'})"));
  ASSERT_TRUE(skipped);
  EXPECT_EQ(skipped->secret, "S2");
  EXPECT_EQ(skipped->uid, "7");
}

TEST(FacebookSessionTest, AddressesWithoutAWholeSessionGiveNone) {
  for (const char *address :
       {"http://127.0.0.1:4000/p/successFacebookAuth",
        "http://127.0.0.1:4000/p/successFacebookAuth?sessions=x",
        "http://127.0.0.1:4000/p/successFacebookAuth?session=%7B%22uid%22%3A%22100%22%7D"}) {
    SCOPED_TRACE(address);
    EXPECT_FALSE(FacebookSession::fromURL(QUrl(address)));
  }
  // The secret's piece has two colons: no secret, no session.
  EXPECT_FALSE(FacebookSession::fromURL(next(R"({"session_key":"K","uid":"1","secret":"a:b"})")));
}

}  // namespace
}  // namespace vesk
