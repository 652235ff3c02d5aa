// Web shares behind an office proxy that wants a login: every web destination's upload, and the
// Twitter and Facebook posts that follow a copy on the hosting service, ask the program's proxy
// logins for it, as the shell's would ask the user, and share through the proxy, the login going
// with the first request once known; with the login refused nothing reaches the service and the
// share fails.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "destinations/facebook/FacebookProfile.h"
#include "destinations/facebook/FacebookShareHandler.h"
#include "destinations/twitter/TwitterProfile.h"
#include "destinations/twitter/TwitterShareHandler.h"
#include "sharing/ReachabilityChecker.h"
#include "sharing/ShareHandlerBase.h"
#include "support/TableRows.h"
#include "support/destinations/FacebookTestBed.h"
#include "support/destinations/OnlineDestinations.h"
#include "support/destinations/OnlineShareTest.h"
#include "support/destinations/TwitterTestBed.h"
#include "support/net/LoopbackHttpProxy.h"
#include "support/net/ProxyLoginSupport.h"

namespace vesk {
namespace {

using test::OnlineWebDestination;
using test::ShareOutcome;

// One web share, made again for each round: what it sends and what its service then holds.
class WebShare {
 public:
  virtual ~WebShare() = default;
  virtual std::string name() const = 0;
  virtual ShareOutcome share(test::ShareHandlerHarness &harness) = 0;
  virtual int requestsReceived() const = 0;
  // Uploads, or posts, the service holds.
  virtual int held() const = 0;
};

// A web destination's upload, signed in, its user defaults in place.
class Upload : public WebShare {
 public:
  Upload(std::unique_ptr<OnlineWebDestination> destination,
         std::shared_ptr<ReachabilityChecker> network)
      : mDestination(std::move(destination)), mNetwork(std::move(network)) {}
  std::string name() const override { return mDestination->name(); }
  ShareOutcome share(test::ShareHandlerHarness &harness) override {
    // A post's test bed before this one took its network with it.
    ReachabilityChecker::setShared(mNetwork);
    test::installPreferences(mDestination->preferences());
    const Profile::Ptr profile = mDestination->profile();
    const std::unique_ptr<ShareHandlerBase> handler = mDestination->handler();
    const QString source =
        mDestination->sharesMovies() ? harness.sourceMp4() : harness.sourcePng();
    return harness.share(
        *handler, test::ShareHandlerHarness::capture(QStringLiteral("Through the proxy"), source),
        profile);
  }
  int requestsReceived() const override { return mDestination->requestsReceived(); }
  int held() const override { return mDestination->copies(); }

 private:
  std::unique_ptr<OnlineWebDestination> mDestination;
  std::shared_ptr<ReachabilityChecker> mNetwork;
};

// The tweet the compose sheet wrote for a capture it has uploaded to the hosting service.
class Tweet : public WebShare {
 public:
  Tweet() { mBed.authorize(*mProfile); }
  std::string name() const override { return "Twitter"; }
  ShareOutcome share(test::ShareHandlerHarness &harness) override {
    CaptureInfo::Ptr capture = mBed.hosting.pngCapture();
    capture->setProfileSpecificInfo(
        {{"tweet", "Through the proxy http://bit.ly/q1"}, {"mediaSetId", "1"}});
    TwitterShareHandler handler;
    return harness.share(handler, capture, mProfile);
  }
  int requestsReceived() const override { return int(mBed.twitter->requests().size()); }
  int held() const override { return int(mBed.twitter->statuses().size()); }

 private:
  test::TwitterTestBed mBed;
  std::shared_ptr<TwitterProfile> mProfile = mBed.profile();
};

// The Facebook post the compose sheet wrote for a capture it has uploaded to the hosting service.
class FacebookPost : public WebShare {
 public:
  std::string name() const override { return "Facebook"; }
  ShareOutcome share(test::ShareHandlerHarness &harness) override {
    CaptureInfo::Ptr capture = mBed.hosting.pngCapture();
    capture->setProfileSpecificInfo({{"publishMessage", "shared an image with Vesk"},
                                     {"publishTitle", "Through the proxy"},
                                     {"publishDescription", "A test"},
                                     {"url", "http://hostora.test/m/abc"},
                                     {"thumbnailURL", "http://hostora.test/t/abc"},
                                     {"mediaSetId", "1"}});
    FacebookShareHandler handler;
    return harness.share(handler, capture, mProfile);
  }
  int requestsReceived() const override { return int(mBed.facebook->requests().size()); }
  int held() const override {
    int posts = 0;
    for (const auto &request : mBed.facebook->requests())
      posts += request.method == QStringLiteral("Stream.publish") ? 1 : 0;
    return posts;
  }

 private:
  test::FacebookTestBed mBed;
  std::shared_ptr<FacebookProfile> mProfile = mBed.profile();
};

class ProxyLoginShareTest : public test::OnlineShareTest {
 protected:
  using MakeWebShare = std::function<std::unique_ptr<WebShare>()>;

  // Every web share: each web destination's upload, then the posts.
  std::vector<MakeWebShare> webShares() {
    std::vector<MakeWebShare> made;
    for (const auto &make : test::onlineWebDestinations())
      made.push_back([this, make] { return std::make_unique<Upload>(make(), network); });
    made.push_back([] { return std::make_unique<Tweet>(); });
    made.push_back([] { return std::make_unique<FacebookPost>(); });
    return made;
  }

  test::LoopbackHttpProxy proxy{QStringLiteral("office"), QStringLiteral("pr0xy")};
  test::ProxyEnvironment throughTheProxy{proxy};
};

// Once the user has given the proxy's login, every request carries it from the start: the proxy,
// which refuses each request that comes without it, refuses one request for two whole shares.
TEST_F(ProxyLoginShareTest, EveryWebShareAsksForTheProxysLoginOnceAndGoesThroughWithIt) {
  test::forEachRow(webShares(), [&](const MakeWebShare &make) {
    const std::unique_ptr<WebShare> webShare = make();
    SCOPED_TRACE(webShare->name());
    const test::InstalledProxyLogins logins(
        RESTProxyCredentials{QStringLiteral("office"), QStringLiteral("pr0xy"), {}});
    const int passedBefore = proxy.tunnels() + proxy.forwarded();
    const int refusedBefore = proxy.challenges();
    for (int round = 0; round < 2; ++round) {
      const ShareOutcome outcome = webShare->share(harness);
      EXPECT_TRUE(outcome.succeeded)
          << qPrintable(outcome.shareError.title) << " " << qPrintable(outcome.shareError.message);
    }
    EXPECT_EQ(logins.asked(), 1);
    for (const QString &asked : logins.askedFor()) EXPECT_EQ(asked, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(proxy.challenges() - refusedBefore, 1) << "requests sent without the login";
    EXPECT_GT(proxy.tunnels() + proxy.forwarded(), passedBefore) << "reached through the proxy";
    EXPECT_GT(webShare->requestsReceived(), 0);
    EXPECT_EQ(webShare->held(), 2);
  });
}

TEST_F(ProxyLoginShareTest, ARefusedProxyLoginFailsTheShareWithNothingSent) {
  test::forEachRow(webShares(), [&](const MakeWebShare &make) {
    const std::unique_ptr<WebShare> webShare = make();
    SCOPED_TRACE(webShare->name());
    const test::InstalledProxyLogins logins(std::nullopt);  // the user cancels the login
    const ShareOutcome outcome = webShare->share(harness);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_GE(logins.asked(), 1);
    EXPECT_EQ(webShare->requestsReceived(), 0);
  });
}

}  // namespace
}  // namespace vesk
