// Web shares behind an office proxy that wants a login: every destination asks the program's proxy
// logins for it, as the shell's would ask the user, and shares through the proxy, the login going
// with the first request once known; with the login refused nothing reaches the service and the
// share fails.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QUuid>
#include <functional>
#include <memory>

#include "FakeYoutubeService.h"
#include "destinations/evernote/EvernoteProfile.h"
#include "destinations/evernote/EvernoteShareHandler.h"
#include "destinations/flickr/FlickrProfile.h"
#include "destinations/flickr/FlickrShareHandler2.h"
#include "destinations/youtube/YoutubeProfile.h"
#include "destinations/youtube/YoutubeShareHandler.h"
#include "flickr/FlickrTestBed.h"
#include "sharing/PasswordKeeper.h"
#include "support/TempHome.h"
#include "support/destinations/FakeEvernoteService.h"
#include "support/net/LoopbackHttpProxy.h"
#include "support/net/ProxyLoginSupport.h"
#include "support/sharing/ShareHandlerHarness.h"
#include "youtube/YoutubeFakeDefaults.h"

namespace vesk {
namespace {

using test::ShareOutcome;

// One destination's share against its loopback fake, and what the fake saw of it.
class Destination {
 public:
  virtual ~Destination() = default;
  virtual ShareOutcome share(test::ShareHandlerHarness &harness) = 0;
  virtual int requestsReceived() const = 0;
};

class Flickr : public Destination {
 public:
  Flickr() {
    mFake.install();
    ReachabilityChecker::setShared(mNetwork);
  }
  ~Flickr() override {
    ReachabilityChecker::setShared(nullptr);
    (void)PasswordKeeper::deleteKeychainItemFor(PasswordKeeper::generateKeychainIdentifier(
        FlickrProfile::kKeyringHost, mFake.userName(), QStringLiteral("Flickr")));
  }
  ShareOutcome share(test::ShareHandlerHarness &harness) override {
    auto profile = std::static_pointer_cast<FlickrProfile>(FlickrProfile::defaultProfile());
    profile->setAccountName(mFake.userName());
    EXPECT_TRUE(profile->storeToken(mFake.issueToken()));
    FlickrShareHandler2 handler;
    return harness.share(handler, harness.capture("Dock", harness.sourcePng()), profile);
  }
  int requestsReceived() const override { return int(mFake.calls().size()); }

 private:
  test::FakeFlickrService mFake{test::uniqueUser(QStringLiteral("proxied"))};
  std::shared_ptr<test::SwitchableReachability> mNetwork =
      std::make_shared<test::SwitchableReachability>();
};

class YouTube : public Destination {
 public:
  YouTube() : mFake(options()) {
    test::pointUserDefaultsAt(mFake);
    EXPECT_TRUE(PasswordKeeper::savePasswordToKeychain(
        mFake.options().password, {}, mFake.options().user, YoutubeProfile::kShareType));
  }
  ~YouTube() override {
    (void)PasswordKeeper::deleteKeychainItemFor(PasswordKeeper::generateKeychainIdentifier(
        {}, mFake.options().user, YoutubeProfile::kShareType));
  }
  ShareOutcome share(test::ShareHandlerHarness &harness) override {
    auto profile = std::make_shared<YoutubeProfile>();
    profile->setUserName(mFake.options().user);
    profile->setStorePasswordInKeychain(true);
    const QString path = harness.path(QStringLiteral("00000001.mp4"));
    EXPECT_TRUE(test::ShareHandlerHarness::writeFile(path, QByteArray("\0\0\0\x18"
                                                                      "ftypmp42",
                                                                      12) +
                                                               QByteArray(64 * 1024, 'v')));
    YoutubeShareHandler handler;
    return harness.share(handler, harness.capture(mFake.options().expectedTitle, path), profile);
  }
  int requestsReceived() const override { return int(mFake.requests().size()); }

 private:
  static test::FakeYoutubeService::Options options() {
    test::FakeYoutubeService::Options made;
    made.tls = true;
    made.user = QStringLiteral("proxied%1").arg(QCoreApplication::applicationPid());
    made.password = QStringLiteral("pa55-word");
    made.expectedTitle = QStringLiteral("Through the proxy");
    return made;
  }
  test::FakeYoutubeService mFake;
};

class Evernote : public Destination {
 public:
  Evernote() {
    mAccount.userName =
        "proxied-" + QUuid::createUuid().toString(QUuid::Id128).left(8).toStdString();
    mFake.setAccount(mAccount);
    mFake.installUserDefaults();
    EXPECT_TRUE(PasswordKeeper::savePasswordToKeychain(QString::fromStdString(mAccount.password),
                                                       {}, userName(), "Evernote"));
  }
  ~Evernote() override {
    (void)PasswordKeeper::deleteKeychainItemFor(
        PasswordKeeper::generateKeychainIdentifier({}, userName(), "Evernote"));
  }
  ShareOutcome share(test::ShareHandlerHarness &harness) override {
    auto profile = std::static_pointer_cast<EvernoteProfile>(EvernoteProfile::defaultProfile());
    profile->setUserName(userName());
    profile->setShouldStorePasswordInKeychain(true);
    EvernoteShareHandler handler;
    return harness.share(handler, harness.capture("Chart", harness.sourcePng()), profile);
  }
  int requestsReceived() const override { return int(mFake.calls().size()); }

 private:
  QString userName() const { return QString::fromStdString(mAccount.userName); }
  test::FakeEvernoteService mFake;
  test::FakeEvernoteService::Account mAccount;
};

const struct {
  const char *name;
  std::function<std::unique_ptr<Destination>()> make;
} kDestinations[] = {
    {"Flickr", [] { return std::make_unique<Flickr>(); }},
    {"YouTube", [] { return std::make_unique<YouTube>(); }},
    {"Evernote", [] { return std::make_unique<Evernote>(); }},
};

class ProxyLoginShareTest : public ::testing::Test {
 protected:
  test::TempHome home;
  test::ShareHandlerHarness harness;
  test::LoopbackHttpProxy proxy{QStringLiteral("office"), QStringLiteral("pr0xy")};
  test::ProxyEnvironment throughTheProxy{proxy};
};

// Once the user has given the proxy's login, every request carries it from the start: the proxy,
// which refuses each request that comes without it, refuses one request for two whole shares.
TEST_F(ProxyLoginShareTest, EveryWebShareAsksForTheProxysLoginOnceAndGoesThroughWithIt) {
  harness.onShareThread = true;
  for (const auto &row : kDestinations) {
    SCOPED_TRACE(row.name);
    const auto destination = row.make();
    const test::InstalledProxyLogins logins(
        RESTProxyCredentials{QStringLiteral("office"), QStringLiteral("pr0xy"), {}});
    const int passedBefore = proxy.tunnels() + proxy.forwarded();
    const int refusedBefore = proxy.challenges();
    for (int share = 0; share < 2; ++share) {
      const ShareOutcome outcome = destination->share(harness);
      EXPECT_TRUE(outcome.succeeded) << qPrintable(outcome.error.value("errorTitle").toString());
    }
    EXPECT_EQ(logins.asked(), 1);
    for (const QString &asked : logins.askedFor()) EXPECT_EQ(asked, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(proxy.challenges() - refusedBefore, 1) << "requests sent without the login";
    EXPECT_GT(proxy.tunnels() + proxy.forwarded(), passedBefore) << "reached through the proxy";
    EXPECT_GT(destination->requestsReceived(), 0);
  }
}

TEST_F(ProxyLoginShareTest, ARefusedProxyLoginFailsTheShareWithNothingSent) {
  harness.onShareThread = true;
  for (const auto &row : kDestinations) {
    SCOPED_TRACE(row.name);
    const auto destination = row.make();
    const test::InstalledProxyLogins logins(std::nullopt);  // the user cancels the login
    const ShareOutcome outcome = destination->share(harness);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_GE(logins.asked(), 1);
    EXPECT_EQ(destination->requestsReceived(), 0);
  }
}

}  // namespace
}  // namespace vesk
