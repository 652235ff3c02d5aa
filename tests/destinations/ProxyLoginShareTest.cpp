// Web shares behind an office proxy that wants a login: every web destination asks the program's
// proxy logins for it, as the shell's would ask the user, and shares through the proxy, the login
// going with the first request once known; with the login refused nothing reaches the service and
// the share fails.

#include <gtest/gtest.h>

#include <memory>

#include "sharing/ShareHandlerBase.h"
#include "support/destinations/OnlineDestinations.h"
#include "support/destinations/OnlineShareTest.h"
#include "support/net/LoopbackHttpProxy.h"
#include "support/net/ProxyLoginSupport.h"

namespace vesk {
namespace {

using test::OnlineWebDestination;
using test::ShareOutcome;

class ProxyLoginShareTest : public test::OnlineShareTest {
 protected:
  // A share of a capture to `destination`, signed in, its user defaults in place.
  ShareOutcome share(OnlineWebDestination &destination) {
    test::installPreferences(destination.preferences());
    const Profile::Ptr profile = destination.profile();
    const std::unique_ptr<ShareHandlerBase> handler = destination.handler();
    return harness.share(*handler, capture(destination, QStringLiteral("Through the proxy")),
                         profile);
  }

  test::LoopbackHttpProxy proxy{QStringLiteral("office"), QStringLiteral("pr0xy")};
  test::ProxyEnvironment throughTheProxy{proxy};
};

// Once the user has given the proxy's login, every request carries it from the start: the proxy,
// which refuses each request that comes without it, refuses one request for two whole shares.
TEST_F(ProxyLoginShareTest, EveryWebShareAsksForTheProxysLoginOnceAndGoesThroughWithIt) {
  for (const auto &make : test::onlineWebDestinations()) {
    const std::unique_ptr<OnlineWebDestination> destination = make();
    SCOPED_TRACE(destination->name());
    const test::InstalledProxyLogins logins(
        RESTProxyCredentials{QStringLiteral("office"), QStringLiteral("pr0xy"), {}});
    const int passedBefore = proxy.tunnels() + proxy.forwarded();
    const int refusedBefore = proxy.challenges();
    for (int round = 0; round < 2; ++round) {
      const ShareOutcome outcome = share(*destination);
      EXPECT_TRUE(outcome.succeeded)
          << qPrintable(outcome.shareError.title) << " " << qPrintable(outcome.shareError.message);
    }
    EXPECT_EQ(logins.asked(), 1);
    for (const QString &asked : logins.askedFor()) EXPECT_EQ(asked, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(proxy.challenges() - refusedBefore, 1) << "requests sent without the login";
    EXPECT_GT(proxy.tunnels() + proxy.forwarded(), passedBefore) << "reached through the proxy";
    EXPECT_GT(destination->requestsReceived(), 0);
    EXPECT_GT(destination->copies(), 0);
  }
}

TEST_F(ProxyLoginShareTest, ARefusedProxyLoginFailsTheShareWithNothingSent) {
  for (const auto &make : test::onlineWebDestinations()) {
    const std::unique_ptr<OnlineWebDestination> destination = make();
    SCOPED_TRACE(destination->name());
    const test::InstalledProxyLogins logins(std::nullopt);  // the user cancels the login
    const ShareOutcome outcome = share(*destination);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_GE(logins.asked(), 1);
    EXPECT_EQ(destination->requestsReceived(), 0);
  }
}

}  // namespace
}  // namespace vesk
