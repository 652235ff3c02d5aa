// The updater against an update service on loopback over TLS, with a clock the test sets: the
// alert and its grace texts, postponement, installation and relaunch, and refused packages.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSignalSpy>

#include "UpdateTestBed.h"
#include "launcher/LoginItems.h"
#include "platform/Paths.h"
#include "shell/update/UpdateInstaller.h"
#include "support/ModalDialogs.h"
#include "support/Screenshots.h"
#include "support/TableRows.h"
#include "support/Wait.h"
#include "support/net/LoopbackHttpProxy.h"
#include "support/net/ProxyLoginSupport.h"

namespace vesk {
namespace {

using Outcome = UpdateCheckResult::Outcome;

struct SeenAlert {
  QString text;
  QString informative;
  QStringList buttons;
};

// Answers the next updater alert with the button titled `press`, recording what it showed.
void answerAlert(SeenAlert &seen, const QString &press) {
  test::answerNextModal(
      [&seen, press](QWidget *window) {
        auto *box = qobject_cast<QMessageBox *>(window);
        ASSERT_NE(box, nullptr);
        seen.text = box->text();
        if (press == "Install Now") test::saveScreenshot(*window, "update-alert");
        seen.informative = box->informativeText();
        for (QAbstractButton *button : box->buttons()) {
          seen.buttons << button->text();
          if (button->text() == press) button->click();
        }
      },
      QStringLiteral("VeskUpdateAlert"));
}

class VeskUpdaterTest : public ::testing::Test {
 protected:
  // Runs an automatic check (the splash has ended) and waits for it.
  Outcome automaticCheck(VeskUpdater &updater) {
    QSignalSpy finished(&updater, &VeskUpdater::checkFinished);
    updater.startupProcessHasFinished();
    EXPECT_TRUE(test::waitUntil([&] { return finished.count() > 0; }));
    return finished.isEmpty() ? Outcome::Failed : finished.first().first().value<Outcome>();
  }
  Outcome userCheck(VeskUpdater &updater) {
    QSignalSpy finished(&updater, &VeskUpdater::checkFinished);
    updater.userCheckForUpdate();
    EXPECT_TRUE(test::waitUntil([&] { return finished.count() > 0; }));
    return finished.isEmpty() ? Outcome::Failed : finished.first().first().value<Outcome>();
  }
  bool nothingInstalled() const {
    return !QFileInfo::exists(UpdateInstaller::versionsDir() + "/current");
  }

  test::UpdateTestBed bed;
};

TEST_F(VeskUpdaterTest, GraceTextsAndButtons) {
  const struct {
    const char *name;
    std::optional<QString> gracePeriod;
    qint64 startedSecondsAgo;  // -1: not started
    const char *informative;
    const char *otherButton;
    bool refusesSharing;
  } cases[] = {
      {"no grace period", std::nullopt, -1, "Vesk must be updated within the next 14 days.",
       "Install Later", false},
      {"24.5 hours into 48", QString("48"), 24 * 3600 + 1800, "Vesk must be updated by tomorrow.",
       "Install Later", false},
      {"none", QString("0"), -1, "Vesk must be updated before you can share.", "Disable Sharing",
       true},
      // A grace period that is not a whole number is ignored, not read as 0.
      {"not a number", QString("abc"), -1, "Vesk must be updated within the next 14 days.",
       "Install Later", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    bed.defaults.setObject(
        c.startedSecondsAgo < 0 ? QVariant() : QVariant(bed.now.addSecs(-c.startedSecondsAgo)),
        VeskUpdater::kNoticeDateKey);
    bed.publish("1.2", c.gracePeriod);
    auto updater = bed.makeUpdater();
    SeenAlert seen;
    answerAlert(seen, c.otherButton);
    EXPECT_EQ(automaticCheck(*updater), Outcome::Found);
    EXPECT_EQ(seen.text, "A new version of Vesk is ready to install.");
    EXPECT_EQ(seen.informative, c.informative);
    EXPECT_EQ(seen.buttons, QStringList({"Install Now", c.otherButton}));
    EXPECT_EQ(updater->needsUpdate(), c.refusesSharing);
    EXPECT_TRUE(nothingInstalled());  // put off: nothing installed
    EXPECT_EQ(bed.quits, 0);
  }
}

TEST_F(VeskUpdaterTest, NoUpdateFoundEndsTheGracePeriod) {
  bed.defaults.setObject(bed.now.addSecs(-3600), VeskUpdater::kNoticeDateKey);
  bed.publish("0.9");
  auto updater = bed.makeUpdater();
  EXPECT_EQ(automaticCheck(*updater), Outcome::NoUpdate);  // automatic: no alert
  EXPECT_FALSE(bed.defaults.objectForKey(VeskUpdater::kNoticeDateKey).isValid());
}

TEST_F(VeskUpdaterTest, UserCheckWithNothingNewerSaysUpToDate) {
  bed.publish("1.0.0");
  auto updater = bed.makeUpdater("1.0.0");
  SeenAlert seen;
  answerAlert(seen, "OK");
  EXPECT_EQ(userCheck(*updater), Outcome::NoUpdate);
  EXPECT_EQ(seen.text, "You're up to date!");
  EXPECT_EQ(seen.informative, "Vesk 1.0.0 is currently the newest version available.");
  EXPECT_EQ(seen.buttons, QStringList({"OK"}));
}

TEST_F(VeskUpdaterTest, AnOpenEditorDelaysTheAlertWithOneTimer) {
  bed.publish("1.2");
  auto updater = bed.makeUpdater();
  bed.editorOpen = true;
  EXPECT_EQ(automaticCheck(*updater), Outcome::Found);
  // A user check while waiting reads the feed again and finds the same update; it must not add a
  // second alert.
  EXPECT_EQ(userCheck(*updater), Outcome::Found);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(updater->hasDownloadedUpdate());

  int alerts = 0;
  SeenAlert seen;
  test::answerNextModal([&](QWidget *window) {
    ++alerts;
    for (QAbstractButton *button : qobject_cast<QMessageBox *>(window)->buttons())
      if (button->text() == "Install Later") button->click();
  });
  bed.editorOpen = false;  // the last editor closed
  EXPECT_TRUE(test::waitUntil([&] { return alerts == 1; }));
  // No second alert follows.
  EXPECT_FALSE(test::waitFor([] { return QApplication::activeModalWidget() != nullptr; }, 600));
  EXPECT_EQ(alerts, 1);
}

TEST_F(VeskUpdaterTest, InstallNowInstallsSwitchesCurrentAndRelaunches) {
  bed.publish("1.2");
  auto updater = bed.makeUpdater();
  QSignalSpy installed(updater.get(), &VeskUpdater::installFinished);
  SeenAlert seen;
  answerAlert(seen, "Install Now");
  EXPECT_EQ(automaticCheck(*updater), Outcome::Found);
  ASSERT_TRUE(test::waitUntil([&] { return installed.count() > 0; }));
  EXPECT_TRUE(installed.first().first().toBool());

  const QString versions = UpdateInstaller::versionsDir();
  EXPECT_TRUE(QFileInfo(versions + "/1.2/bin/vesk").isExecutable());
  EXPECT_EQ(QFileInfo(versions + "/current").symLinkTarget(),
            QFileInfo(versions + "/1.2").absoluteFilePath());
  QFile entry(UpdateInstaller::desktopEntryPath());
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  EXPECT_TRUE(
      entry.readAll().contains("Exec=\"" + (versions + "/current/bin/vesk").toUtf8() + "\""));
  EXPECT_EQ(bed.quits, 1);  // quit through the normal path...
  ASSERT_TRUE(bed.relaunch.isArmed());
  ASSERT_TRUE(bed.relaunch.launch());  // ...which starts the new version once this one is gone
  ASSERT_TRUE(test::waitFor([&] { return QFileInfo::exists(bed.markerFile()); }));
  QFile marker(bed.markerFile());
  ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
  EXPECT_EQ(marker.readAll().trimmed(), (versions + "/current/bin/vesk").toUtf8());
  // The private download folder is gone with the update.
  EXPECT_FALSE(updater->hasDownloadedUpdate());
}

TEST_F(VeskUpdaterTest, AnUpdatePutOffIsInstalledAtQuit) {
  bed.publish("1.2");
  auto updater = bed.makeUpdater();
  SeenAlert seen;
  answerAlert(seen, "Install Later");
  EXPECT_EQ(automaticCheck(*updater), Outcome::Found);
  EXPECT_TRUE(nothingInstalled());
  updater->installUpdateOnQuit();
  EXPECT_TRUE(QFileInfo(UpdateInstaller::versionsDir() + "/current/bin/vesk").isExecutable());
  EXPECT_FALSE(bed.relaunch.isArmed());
}

TEST_F(VeskUpdaterTest, PackagesFailingTheirChecksInstallNothing) {
  test::Ed25519Signer stranger;
  const struct {
    const char *name;
    const test::Ed25519Signer *signer;
    std::function<void(QByteArray &)> tamper;
  } cases[] = {
      {"another key", &stranger, {}},
      {"a flipped byte", nullptr,
       [](QByteArray &bytes) { bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1); }},
      {"a byte more than announced", nullptr, [](QByteArray &bytes) { bytes.append('x'); }},
      {"cut short", nullptr, [](QByteArray &bytes) { bytes.chop(1); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    bed.publish("1.2", std::nullopt, c.signer, c.tamper);
    auto updater = bed.makeUpdater();
    // Automatic checks only log.
    EXPECT_EQ(automaticCheck(*updater), Outcome::BadPackage);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // A user check says so.
    SeenAlert seen;
    answerAlert(seen, "OK");
    EXPECT_EQ(userCheck(*updater), Outcome::BadPackage);
    EXPECT_EQ(seen.text, "The update could not be installed.");
    EXPECT_EQ(seen.informative, "Its signature could not be verified. Vesk was not changed.");
    EXPECT_FALSE(updater->hasDownloadedUpdate());
    EXPECT_TRUE(nothingInstalled());
    EXPECT_FALSE(QFileInfo::exists(bed.markerFile()));
  }
}

TEST_F(VeskUpdaterTest, AnEntryEscapingItsFolderInstallsNothing) {
  bed.publish("1.2", std::nullopt, nullptr, {}, {{"vesk-1.2/../../../escaped", "x"}});
  auto updater = bed.makeUpdater();
  QSignalSpy installed(updater.get(), &VeskUpdater::installFinished);
  SeenAlert failure;
  // The failure alert comes once the installation on its worker has failed.
  test::answerNextModal([&](QWidget *window) {
    answerAlert(failure, "OK");
    for (QAbstractButton *button : qobject_cast<QMessageBox *>(window)->buttons())
      if (button->text() == "Install Now") button->click();
  });
  EXPECT_EQ(automaticCheck(*updater), Outcome::Found);
  ASSERT_TRUE(test::waitUntil([&] { return installed.count() > 0; }));
  EXPECT_FALSE(installed.first().first().toBool());
  EXPECT_EQ(failure.text, "The update could not be installed.");
  EXPECT_TRUE(nothingInstalled());
  EXPECT_FALSE(QFileInfo::exists(UpdateInstaller::versionsDir() + "/1.2"));
  EXPECT_FALSE(QFileInfo::exists(QDir::cleanPath(UpdateInstaller::versionsDir() + "/../escaped")));
  EXPECT_EQ(bed.quits, 0);  // the same process runs on
  EXPECT_FALSE(bed.relaunch.isArmed());
}

// Launch at login starts what the update installed, as the menu's entry does: else login starts the
// version it replaced, which offers the same update again. An entry the desktop's settings hid
// stays hidden; another program's entry is not touched.
TEST_F(VeskUpdaterTest, AnInstalledUpdateIsWhatLoginStarts) {
  const QString autostart = Paths::autostartDir();
  const QByteArray foreign =
      "[Desktop Entry]\nType=Application\nName=Vesk\nExec=/opt/vesk/bin/vesk\n";
  const auto read = [](const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const auto write = [](const QString &path, const QByteArray &contents) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
  };
  const struct {
    const char *name;
    const char *version;
    bool now;  // "Install Now", else "Install Later" and the installation at quit
  } ways[] = {{"Install Now", "1.2", true}, {"at quit", "1.3", false}};
  test::forEachRow(ways, [&](const auto &way) {
    QDir(autostart).removeRecursively();
    ASSERT_TRUE(LoginItems::enableBundlePathInLoginItems(true, "/opt/vesk/bin/vesk"));
    QByteArray hidden = read(autostart + "/vesk.desktop");
    hidden.replace("X-GNOME-Autostart-enabled=true", "X-GNOME-Autostart-enabled=false");
    ASSERT_TRUE(write(autostart + "/vesk-hidden.desktop", hidden));
    ASSERT_TRUE(write(autostart + "/other.desktop", foreign));

    bed.publish(way.version);
    auto updater = bed.makeUpdater();
    QSignalSpy installed(updater.get(), &VeskUpdater::installFinished);
    SeenAlert seen;
    answerAlert(seen, way.now ? "Install Now" : "Install Later");
    ASSERT_EQ(automaticCheck(*updater), Outcome::Found);
    if (way.now) {
      ASSERT_TRUE(test::waitUntil([&] { return installed.count() > 0; }));
    } else {
      updater->installUpdateOnQuit();
    }
    ASSERT_EQ(UpdateInstaller::installedVersion(), way.version);

    const QByteArray exec =
        "\nExec=" + LoginItems::quoteExecArgument(UpdateInstaller::currentProgram())->toUtf8() +
        "\n";
    const QByteArray shown = read(autostart + "/vesk.desktop");
    EXPECT_TRUE(shown.contains(exec)) << shown.constData();
    EXPECT_TRUE(shown.contains("X-GNOME-Autostart-enabled=true"));
    EXPECT_TRUE(LoginItems::bundlePathEnabledInLoginItems());
    const QByteArray stillHidden = read(autostart + "/vesk-hidden.desktop");
    EXPECT_TRUE(stillHidden.contains(exec)) << stillHidden.constData();
    EXPECT_TRUE(stillHidden.contains("X-GNOME-Autostart-enabled=false"));
    EXPECT_EQ(read(autostart + "/other.desktop"), foreign);
  });
}

// A copy older than the version installed for this user (run by hand from where it was unpacked)
// neither offers nor installs anything that is not later than the installed one.
TEST_F(VeskUpdaterTest, AnOlderCopyNeverTakesTheInstalledVersionBack) {
  // This copy downloads 1.2 and puts it off...
  bed.publish("1.2");
  auto early = bed.makeUpdater("1.0.0");
  SeenAlert seen;
  answerAlert(seen, "Install Later");
  ASSERT_EQ(automaticCheck(*early), Outcome::Found);
  // ...while another copy installs 1.3.
  bed.publish("1.3");
  auto other = bed.makeUpdater("1.0.0");
  answerAlert(seen, "Install Later");
  ASSERT_EQ(automaticCheck(*other), Outcome::Found);
  other->installUpdateOnQuit();
  ASSERT_EQ(UpdateInstaller::installedVersion(), "1.3");

  early->installUpdateOnQuit();
  EXPECT_EQ(UpdateInstaller::installedVersion(), "1.3");
  EXPECT_FALSE(QFileInfo::exists(UpdateInstaller::versionsDir() + "/1.2"));

  // A copy of 1.0.0 started now finds nothing to offer in a feed of 1.2.
  bed.publish("1.2");
  auto older = bed.makeUpdater("1.0.0");
  EXPECT_EQ(automaticCheck(*older), Outcome::NoUpdate);
  answerAlert(seen, "OK");
  EXPECT_EQ(userCheck(*older), Outcome::NoUpdate);
  EXPECT_EQ(seen.text, "You're up to date!");
  EXPECT_EQ(seen.informative, "Vesk 1.3 is currently the newest version available.");
  older->installUpdateOnQuit();
  EXPECT_EQ(UpdateInstaller::installedVersion(), "1.3");
}

// "Check for Update" after "Install Later" reads the feed again: the same update is shown without
// a second download, a later one replaces it, and one withdrawn is no longer installed at quit.
TEST_F(VeskUpdaterTest, CheckingAgainAfterInstallLaterReadsTheFeed) {
  const auto fetches = [this](const QString &path) { return bed.requestedPaths().count(path); };
  bed.publish("1.2");
  auto updater = bed.makeUpdater();
  SeenAlert seen;
  answerAlert(seen, "Install Later");
  ASSERT_EQ(automaticCheck(*updater), Outcome::Found);
  ASSERT_EQ(fetches("/appcast.xml"), 1);
  ASSERT_EQ(fetches("/vesk-1.2.tar.gz"), 1);

  answerAlert(seen, "Install Later");
  EXPECT_EQ(userCheck(*updater), Outcome::Found);
  EXPECT_EQ(seen.text, "A new version of Vesk is ready to install.");
  EXPECT_EQ(fetches("/appcast.xml"), 2);
  EXPECT_EQ(fetches("/vesk-1.2.tar.gz"), 1);

  bed.publish("1.3");
  answerAlert(seen, "Install Later");
  EXPECT_EQ(userCheck(*updater), Outcome::Found);
  EXPECT_EQ(fetches("/appcast.xml"), 3);
  EXPECT_EQ(fetches("/vesk-1.3.tar.gz"), 1);

  bed.publish("1.0.0");
  answerAlert(seen, "OK");
  EXPECT_EQ(userCheck(*updater), Outcome::NoUpdate);
  EXPECT_EQ(seen.text, "You're up to date!");
  EXPECT_FALSE(updater->hasDownloadedUpdate());
  updater->installUpdateOnQuit();
  EXPECT_TRUE(nothingInstalled());
}

// Every exchange goes through a proxy that wants a login, named to the program by the environment;
// the program's proxy logins give that login when asked.
struct ProxyWantingALogin {
  test::LoopbackHttpProxy proxy{QStringLiteral("office"), QStringLiteral("pr0xy")};
  const test::ProxyEnvironment throughTheProxy{proxy};
  const test::InstalledProxyLogins logins{
      RESTProxyCredentials{QStringLiteral("office"), QStringLiteral("pr0xy"), {}}};
};

// Behind a proxy that wants a login, an automatic check asks nobody for it and fails; the user's
// check asks the program's proxy logins and fetches the feed and the package through the proxy's
// tunnel; a later automatic check goes with the login given, asking nothing.
TEST_F(VeskUpdaterTest, BehindAProxyThatWantsALoginOnlyTheUsersCheckAsksForIt) {
  bed.publish("1.2");
  const ProxyWantingALogin office;
  auto updater = bed.makeUpdater();
  EXPECT_EQ(automaticCheck(*updater), Outcome::Failed);
  EXPECT_EQ(office.logins.asked(), 0);
  EXPECT_GE(office.proxy.challenges(), 1);
  EXPECT_TRUE(bed.requestedPaths().isEmpty());

  SeenAlert seen;
  answerAlert(seen, "Install Later");
  EXPECT_EQ(userCheck(*updater), Outcome::Found);
  EXPECT_EQ(office.logins.asked(), 1);
  EXPECT_EQ(office.logins.askedFor().value(0), QStringLiteral("127.0.0.1"));
  EXPECT_GE(office.proxy.tunnels(), 1);
  EXPECT_TRUE(bed.requestedPaths().contains(QStringLiteral("/vesk-1.2.tar.gz")));

  answerAlert(seen, "Install Later");
  EXPECT_EQ(automaticCheck(*updater), Outcome::Found);
  EXPECT_EQ(office.logins.asked(), 1);
  EXPECT_EQ(bed.requestedPaths().count(QStringLiteral("/appcast.xml")), 2);
}

// A user who asks while an automatic check runs is told that check's outcome; when a proxy refused
// that check for want of a login nobody was asked for, the user's own check asks for it instead.
// The automatic check ends just before or just after the user asks: either way once.
TEST_F(VeskUpdaterTest, AUserWhoAsksDuringAnAutomaticCheckTheProxyRefusedIsAskedForTheLogin) {
  bed.publish("1.2");
  const ProxyWantingALogin office;
  auto updater = bed.makeUpdater();
  SeenAlert seen;
  answerAlert(seen, "Install Later");
  QSignalSpy finished(updater.get(), &VeskUpdater::checkFinished);
  updater->startupProcessHasFinished();
  updater->userCheckForUpdate();
  ASSERT_TRUE(test::waitUntil([&] { return finished.count() > 0; }));
  ASSERT_TRUE(test::waitForQueuedCalls());
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished.first().first().value<Outcome>(), Outcome::Found);
  EXPECT_EQ(office.logins.asked(), 1);
  EXPECT_EQ(seen.text, "A new version of Vesk is ready to install.");
}

// A feed that trickles in, never silent long enough for the stall time-out, ends at the feed's time
// limit rather than holding the check for minutes.
TEST_F(VeskUpdaterTest, ATrickledFeedEndsAtItsTimeLimit) {
  test::LoopbackHttpServer trickling(
      [](const test::HttpRequest &) {
        test::HttpResponse response;
        response.body = QByteArray(480, ' ');  // 240 s at two bytes a second
        response.trickleBytes = 2;
        response.trickleIntervalMs = 1000;
        return response;
      },
      bed.authority.issueServerCertificate("trickling", {}, {"127.0.0.1"}));
  UpdateCheckSettings settings;
  settings.feed = QUrl("https://" + trickling.hostAndPort() + "/appcast.xml");
  settings.caCertificatesFile = bed.authority.certificateFile();
  settings.runningVersion = "1.0";
  settings.feedTimeLimitSeconds = 2;
  const UpdateCheckResult result = UpdateCheck::run(settings, std::nullopt, {});
  EXPECT_EQ(result.outcome, Outcome::Failed);
  EXPECT_TRUE(result.failure.contains("timed-out")) << qPrintable(result.failure);
}

}  // namespace
}  // namespace vesk
