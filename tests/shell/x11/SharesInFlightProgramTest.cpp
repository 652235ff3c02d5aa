// The built program against each web destination's fake, its upload's answer stalling once the
// capture is at the service: Stop in the upload window (its cancel, then "Stop upload") ends the
// share "Upload Cancelled" with nothing left online; a kill -9 instead leaves a share in flight
// that the next start settles, removing the copy no history item holds; a kill while the service
// still reads a large capture sends no more of it, and the start right after keeps the share in
// flight; an answer lost beside a copy of the same title is found; behind a proxy that wants a
// login, the settling asks for none and goes on once the user's own share gave it. One table over
// the destinations, each through its OnlineDestination adapter.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QTime>
#include <cstdio>
#include <QGuiApplication>

#include "history/BinFileHelper.h"
#include "platform/PropertyList.h"
#include "support/SanitizerSkips.h"
#include "support/Wait.h"
#include "support/destinations/OnlineDestinations.h"
#include "support/destinations/ProgramButton.h"
#include "support/hosting/HostoraTestBed.h"
#include "support/net/LoopbackHttpProxy.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::OnlineDestination;
using vesk::test::ServiceRoad;
using vesk::test::SpoiledAnswer;
using vesk::test::waitFor;

constexpr int kLongStallMs = 120'000;
// Into a service that reads slowly, the kill comes once this much of the upload is in.
constexpr qint64 kUploadUnderWay = 256 * 1024;

class SharesInFlightProgram : public vesk::test::VeskDriver {
 protected:
  void SetUp() override {
    // The shares check the network through the system name lookup first.
    if (vesk::test::kThreadSanitizer) GTEST_SKIP() << vesk::test::kNoSystemNameLookup;
  }

  // The destinations the program shares a still image to, each with a fake of its own.
  static std::vector<std::unique_ptr<OnlineDestination>> imageDestinations() {
    std::vector<std::unique_ptr<OnlineDestination>> made;
    for (const auto &make : vesk::test::onlineDestinations()) {
      auto destination = make();
      if (!destination->sharesMovies() && destination->takes(ServiceRoad::StopAfterTheBody))
        made.push_back(std::move(destination));
    }
    return made;
  }

  static QString buttonOf(const OnlineDestination &destination) {
    return destination.buttonName() + QStringLiteral(" road");
  }

  // A home of its own for the destination: the first start installs the buttons, then its button
  // and the preferences that point at its fake (and a hosting fake that answers whether the
  // Internet is there) are written, and the program starts again.
  void startWithButton(OnlineDestination &destination) {
    if (vesk.state() != QProcess::NotRunning) stopVesk();
    startVesk();
    ASSERT_FALSE(HasFatalFailure());
    stopVesk();
    ASSERT_FALSE(
        vesk::test::addProgramButton(environment(), destination.profile(), buttonOf(destination))
            .isEmpty());
    QVariantMap preferences = prefs();
    preferences.insert("HostoraAPI", hosting.endpoint());
    preferences.insert("HostoraAPIKey", hosting.fake.options().apiKey);
    preferences.insert("HostoraSecretKey", hosting.fake.options().secretKey);
    const QVariantMap own = destination.preferences();
    for (auto it = own.cbegin(); it != own.cend(); ++it) preferences.insert(it.key(), it.value());
    writePrefs(preferences);
    startVesk();
  }

  // A capture shared with the destination's button while the service keeps its answer; returns
  // once the capture is at the service.
  void shareIntoAStalledAnswer(OnlineDestination &destination) {
    destination.spoilUploadAnswers(SpoiledAnswer::Stalled, kLongStallMs);
    captureAndShare(destination);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return destination.uploadArrived(); }, 30000)) << log().constData();
  }

  // A capture shared with the destination's button; a `large` one is of noise, some megabytes.
  void captureAndShare(OnlineDestination &destination, bool large = false) {
    if (large) {
      noiseWindow({100, 80, 1000, 660});
    } else {
      stripedWindow({100, 100, 900, 560}, {0x3050d0, 0x30a040, 0xe0c020, 0x808080});
    }
    openSelector();
    ASSERT_FALSE(HasFatalFailure());
    if (large) {
      drag({120, 100}, {1080, 720});
    } else {
      drag({200, 150}, {840, 550});
    }
    ASSERT_EQ(atspi({"press", "Capture an Image"}), 0);
    ASSERT_EQ(atspi({"wait", buttonOf(destination)}), 0) << "no button in the editor";
    ASSERT_EQ(atspi({"press", buttonOf(destination)}), 0);
  }

  // The history's items that are shared.
  int sharedItems() {
    int shared = 0;
    for (const QString &name :
         QDir(historyDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
      const auto info = vesk::BinFileHelper::infoDictionaryFromInfoFilePath(
          historyDir() + "/" + name + "/" + name + ".info2");
      shared += info && info->value("isOnline").toBool();
    }
    return shared;
  }

  // The history's newest item, as its metadata file holds it.
  QVariantMap newestItem() {
    const QStringList items =
        QDir(historyDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (items.isEmpty()) return {};
    const auto info = vesk::BinFileHelper::infoDictionaryFromInfoFilePath(
        historyDir() + "/" + items.back() + "/" + items.back() + ".info2");
    return info ? *info : QVariantMap();
  }

  // The shares in flight the program's journal holds.
  QVariantList journal() {
    const auto read = vesk::PropertyList::read(
        home.filePath("data/Holvane/Vesk/SharesInFlight.plist"), 1 << 20);
    return read ? read->toMap().value("shares").toList() : QVariantList();
  }

  vesk::test::HostoraTestBed hosting;
};

// Stop pressed in the upload window once the capture is at the service and its answer stalls: the
// program says "Upload Cancelled", puts no link on the clipboard and removes what arrived.
TEST_F(SharesInFlightProgram, StopInTheUploadWindowAfterTheBodyLeavesNothingOnline) {
  for (const auto &destination : imageDestinations()) {
    SCOPED_TRACE(destination->name());
    startWithButton(*destination);
    ASSERT_FALSE(HasFatalFailure());
    QGuiApplication::clipboard()->clear();
    shareIntoAStalledAnswer(*destination);
    ASSERT_FALSE(HasFatalFailure());

    // The upload window shows for as long as the upload runs, its answer awaited too.
    const QRect window = uploadWindow();
    ASSERT_FALSE(window.isEmpty()) << "no upload window";
    const QPoint cancel = window.topLeft() + QPoint(267, 30);
    ASSERT_EQ(xdotool({"mousemove", QString::number(cancel.x()), QString::number(cancel.y()),
                       "click", "1"}),
              0);
    ASSERT_EQ(atspi({"press", "Stop upload"}), 0) << "no \"Stop Upload\" question";
    ASSERT_EQ(atspi({"wait", "Upload Cancelled", "30"}), 0) << log().constData();
    EXPECT_TRUE(waitFor([&] { return destination->copies() == 0; }, 15000))
        << "what arrived stays at the service";
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty())
        << QGuiApplication::clipboard()->text().toStdString();
    EXPECT_FALSE(newestItem().value("isOnline").toBool());
    std::printf("%s: stopped after the body, nothing left online\n", destination->name());
    destination->clearFaults();
    stopVesk();
  }
}

// A kill -9 while the capture is at the service and its answer stalls: the next start finds the
// share in flight, removes the copy no history item holds and says so in the log.
TEST_F(SharesInFlightProgram, AKillDuringTheShareIsSettledByTheNextStart) {
  for (const auto &destination : imageDestinations()) {
    SCOPED_TRACE(destination->name());
    startWithButton(*destination);
    ASSERT_FALSE(HasFatalFailure());
    shareIntoAStalledAnswer(*destination);
    ASSERT_FALSE(HasFatalFailure());
    killVesk();
    destination->clearFaults();

    startVesk();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(waitFor([&] { return destination->copies() == 0; }, 30000))
        << "the copy stays online, unknown to the history\n"
        << log().constData();
    EXPECT_TRUE(logged("Share in flight (")) << log().constData();
    std::printf("%s: the share in flight was settled at the next start\n", destination->name());
    const QVariantMap item = newestItem();
    EXPECT_FALSE(item.isEmpty()) << "the capture was lost";
    EXPECT_FALSE(item.value("isOnline").toBool());
    stopVesk();
  }
}

// A kill -9 while the service still reads a capture of megabytes slowly, and a start at once: none
// of the rest of the body reaches the service, and the start, whose look-up finds nothing yet,
// keeps the share in flight to settle once no late copy can appear.
TEST_F(SharesInFlightProgram, AKillWhileTheServiceReadsTheBodySendsNoMoreOfIt) {
  for (const auto &destination : imageDestinations()) {
    if (!destination->takes(ServiceRoad::StopWhileTheServiceReadsTheBody)) continue;
    SCOPED_TRACE(destination->name());
    startWithButton(*destination);
    ASSERT_FALSE(HasFatalFailure());
    vesk::test::LoopbackHttpServer &server = *destination->uploadServer();
    server.setBodyPace(vesk::test::LoopbackHttpServer::kSlowReader);
    const qint64 before = server.bodyBytesRead();
    captureAndShare(*destination, true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return server.bodyBytesRead() - before > kUploadUnderWay; }, 30000))
        << log().constData();
    killVesk();
    // The destinations before this one left theirs too: their services are gone.
    const qsizetype inFlight = journal().size();
    ASSERT_GT(inFlight, 0) << "the share was not in flight";
    const qsizetype keptBefore = log().count("no copy found yet; kept");

    startVesk();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(waitFor([&] { return server.bodiesCutShort() > 0; }))
        << "the service is still getting the body";
    EXPECT_TRUE(waitFor([&] { return log().count("no copy found yet; kept") > keptBefore; }))
        << log().constData();
    EXPECT_EQ(journal().size(), inFlight) << "the share in flight was dropped";
    EXPECT_EQ(destination->copies(), 0);
    std::printf("%s: nothing more was sent after the kill, the share in flight kept\n",
                destination->name());
    server.setBodyPace({});
    stopVesk();
  }
}

// Behind an office proxy that wants a login, the start's settling of the shares earlier runs left
// asks the user for nothing: every entry waits, and no "Proxy Login" window comes up. The user's
// own share asks for the login once; with it given, the settling goes on and removes what those
// shares left online.
TEST_F(SharesInFlightProgram, TheSettlingBehindAProxyAsksForNoLoginAndGoesOnWithTheUsers) {
  const std::unique_ptr<OnlineDestination> destination = std::move(imageDestinations().front());
  SCOPED_TRACE(destination->name());
  startWithButton(*destination);
  ASSERT_FALSE(HasFatalFailure());
  // Shares killed while their answers stall; the service refuses deletes meanwhile, so each start
  // keeps the entries of the runs before.
  constexpr int kEntries = 3;
  destination->refuseDeletes();
  destination->spoilUploadAnswers(SpoiledAnswer::Stalled, kLongStallMs);
  for (int share = 0; share < kEntries; ++share) {
    if (share > 0) startVesk();
    ASSERT_FALSE(HasFatalFailure());
    captureAndShare(*destination);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return destination->copies() == share + 1; }, 30000))
        << log().constData();
    killVesk();
  }
  ASSERT_EQ(journal().size(), kEntries);
  ASSERT_EQ(destination->copies(), kEntries);
  destination->clearFaults();

  vesk::test::LoopbackHttpProxy proxy(QStringLiteral("office"), QStringLiteral("pr0xy"));
  adjustProgramEnvironment = [&proxy](QProcessEnvironment &environment) {
    environment.insert(QStringLiteral("http_proxy"), QString::fromLatin1(proxy.environmentValue()));
    environment.insert(QStringLiteral("https_proxy"),
                       QString::fromLatin1(proxy.environmentValue()));
    // Loopback addresses go through it too; the program's own update and marketing feeds, which
    // this test is not about, do not.
    environment.insert(QStringLiteral("no_proxy"),
                       QStringLiteral("updates.vesk.app,redirect.vesk.app"));
    environment.remove(QStringLiteral("NO_PROXY"));
  };
  const qsizetype keptBefore = log().count("; kept");
  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitFor([&] { return log().count("; kept") >= keptBefore + kEntries; }, 30000))
      << "the settling did not end\n"
      << log().constData();
  const auto proxyLoginShown = [&] {
    for (const auto &window : windowTitles->mappedWindowsOf(vesk.processId()))
      if (window.titles.contains(QStringLiteral("Proxy Login"))) return true;
    return false;
  };
  EXPECT_FALSE(proxyLoginShown()) << "work the user did not start asked for the proxy's login";
  EXPECT_GT(proxy.challenges(), 0) << "the settling never met the proxy";
  EXPECT_EQ(journal().size(), kEntries);
  EXPECT_EQ(destination->copies(), kEntries);

  // The user's own share asks for the login, and goes through with it.
  const int sharedBefore = sharedItems();
  captureAndShare(*destination);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"set", "User name:", QStringLiteral("office")}), 0) << "no proxy login asked";
  ASSERT_EQ(atspi({"set", "Password:", QStringLiteral("pr0xy")}), 0);
  ASSERT_EQ(atspi({"press", "OK"}), 0);
  ASSERT_TRUE(waitFor([&] { return sharedItems() == sharedBefore + 1; }, 30000))
      << log().constData();
  EXPECT_TRUE(proxyLoginShown());
  // Then the settling goes on with that login: only the new share's copy stays.
  EXPECT_TRUE(waitFor([&] { return journal().isEmpty() && destination->copies() == 1; }, 30000))
      << "the shares in flight were not settled\n"
      << log().constData();
  EXPECT_GT(proxy.tunnels() + proxy.forwarded(), 0);
  stopVesk();
}

// Captures shared within a minute share their title. The second's answer is lost: its look-up
// finds both copies, passes over the one the history holds, and the share ends as shared.
TEST_F(SharesInFlightProgram, ALostAnswerIsFoundBesideACopyOfTheSameTitle) {
  for (const auto &destination : imageDestinations()) {
    SCOPED_TRACE(destination->name());
    startWithButton(*destination);
    ASSERT_FALSE(HasFatalFailure());
    const int before = sharedItems();
    // Both captures within one minute: their titles are the same.
    ASSERT_TRUE(waitFor([] { return QTime::currentTime().second() < 30; }, 40000));
    captureAndShare(*destination);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return sharedItems() == before + 1; }, 30000)) << log().constData();
    destination->spoilUploadAnswers(SpoiledAnswer::Dropped, 0);
    captureAndShare(*destination);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(waitFor([&] { return sharedItems() == before + 2; }, 30000))
        << "a copy is online, its item not shared\n"
        << log().constData();
    EXPECT_EQ(destination->copies(), 2);
    const QVariantMap item = newestItem();
    EXPECT_FALSE(item.value("profileInfo").toMap().isEmpty());
    destination->clearFaults();
    stopVesk();
  }
}

}  // namespace
