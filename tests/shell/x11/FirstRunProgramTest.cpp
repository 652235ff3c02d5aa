// The program's first start on a private X server, against the loopback fake of the hosting
// service: the introduction and the account window come first, the account made or signed in to
// becomes the default one and the set-up completes. Driven over AT-SPI by the controls' names.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QUuid>
#include <csignal>
#include <functional>
#include <utility>

#include "sharing/PasswordKeeper.h"
#include "support/FolderContents.h"
#include "support/SanitizerSkips.h"
#include "support/Wait.h"
#include "support/hosting/HostoraTestBed.h"
#include "support/program/AtspiListing.h"
#include "support/program/VeskDriver.h"

namespace {

using vesk::test::HostoraTestBed;
using vesk::test::waitFor;

class FirstRunProgram : public vesk::test::VeskDriver {
 protected:
  void SetUp() override {
    if (vesk::test::kThreadSanitizer) GTEST_SKIP() << vesk::test::kNoSystemNameLookup;
    email = QStringLiteral("first-%1@example.com")
                .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).left(8));
    // Only the service's settings: the rest of the preferences is the first start's own, the
    // splash included.
    seedSkipSplash = false;
    writePrefs(bed.programPreferences());
  }

  void TearDown() override {
    VeskDriver::TearDown();
    vesk::PasswordKeeper::deleteKeychainItemFor(
        vesk::PasswordKeeper::generateKeychainIdentifier({}, email, "Hostora"));
  }

  bool setUpCompleted() const { return prefs().value("LaunchCount").toInt() == 1; }

  // Everything the program wrote.
  QByteArray everyFile() const { return vesk::test::everyFileIn(home.path()); }

  HostoraTestBed bed;
  QString email;
};

TEST_F(FirstRunProgram, CreatingAnAccountMakesItTheDefaultAndTheSetUpCompletes) {
  launch(vesk);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitForControl("Skip")) << "no introduction";
  EXPECT_FALSE(setUpCompleted());
  // What the introduction's picture says is read as well.
  QByteArray listing;
  ASSERT_EQ(atspi({"list"}, &listing), 0);
  QString pictureSays;
  for (const vesk::test::AtspiNode &node : vesk::test::atspiNodes(listing)) {
    if (node.name == "Introduction" && node.showing) pictureSays = node.description;
  }
  EXPECT_EQ(pictureSays,
            "Capture it. Share a link. Vesk puts each capture on Hostora and its link on your clipboard.");
  ASSERT_EQ(atspi({"press", "Skip"}), 0);
  ASSERT_TRUE(waitForControl("Create"));
  ASSERT_EQ(atspi({"set", "Email", email}), 0);
  ASSERT_EQ(atspi({"set", "Display Name", "Firstcomer"}), 0);
  ASSERT_EQ(atspi({"set", "Password", "first-secret-9"}), 0);
  ASSERT_EQ(atspi({"press", "Create"}), 0);

  ASSERT_TRUE(waitFor([&] { return setUpCompleted(); }, 30000)) << "the set-up never completed";
  EXPECT_EQ(prefs().value("MasterHRAccount").toString(), email);
  ASSERT_TRUE(bed.fake.user("Firstcomer"));
  EXPECT_TRUE(bed.fake.user("Firstcomer")->activated);
  const auto stored = vesk::PasswordKeeper::passwordForHost({}, email, "Hostora");
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, std::optional<QString>("first-secret-9"));
  // The default share button is the new account's; its password is in the keyring only.
  EXPECT_TRUE(everyFile().contains(email.toUtf8()));
  EXPECT_TRUE(vesk::test::noFileHoldsASecret(home.path(), {"first-secret-9"}));
}

TEST_F(FirstRunProgram, SigningInToAnAccountMakesItTheDefault) {
  bed.fake.addUser("returning", email, "older-secret-7");
  launch(vesk);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitForControl("Skip"));
  ASSERT_EQ(atspi({"press", "Skip"}), 0);
  ASSERT_TRUE(waitForControl("Sign In"));
  ASSERT_EQ(atspi({"press", "Sign In"}), 0);
  ASSERT_TRUE(waitForControl("Login"));
  ASSERT_EQ(atspi({"set", "Email", email}), 0);
  ASSERT_EQ(atspi({"set", "Password", "older-secret-7"}), 0);
  ASSERT_EQ(atspi({"press", "Login"}), 0);
  ASSERT_TRUE(waitFor([&] { return setUpCompleted(); }, 30000));
  EXPECT_EQ(prefs().value("MasterHRAccount").toString(), email);
  EXPECT_TRUE(vesk::test::noFileHoldsASecret(home.path(), {"older-secret-7"}));
}

// Once the introduction is skipped, the keys are in the form's first field: the address can be
// typed at once.
TEST_F(FirstRunProgram, AfterTheIntroductionTheKeysAreInTheEmailField) {
  launch(vesk);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitForControl("Skip"));
  ASSERT_EQ(atspi({"press", "Skip"}), 0);
  ASSERT_TRUE(waitForControl("Create"));
  ASSERT_TRUE(waitFor([&] { return shownControl("Create").enabled; }));
  EXPECT_TRUE(waitFor([&] { return focusedControl() == "Email"; }))
      << "the keys are in \"" << focusedControl().toStdString() << "\"";
  xdotool({"type", "--delay", "20", email});
  EXPECT_TRUE(waitFor([&] { return shownControl("Email", "text").text == email; }))
      << shownControl("Email", "text").text.toStdString();
  keepScreenshot(steadyWindowFrame("Hostora Account"),
                 "FirstRun-AddressTypedAfterTheIntroduction.png");
}

// A logout or kill while the account window waits for the user ends the program normally.
TEST_F(FirstRunProgram, ATerminationWhileTheAccountWindowIsOpenDoesNotHang) {
  launch(vesk);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitForControl("Skip"));
  ASSERT_EQ(atspi({"press", "Skip"}), 0);
  ASSERT_TRUE(waitForControl("Create"));
  ASSERT_EQ(::kill(vesk.processId(), SIGTERM), 0);
  ASSERT_TRUE(vesk.waitForFinished(vesk::test::scaledMs(20000))) << "the program hung";
  EXPECT_EQ(vesk.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(vesk.exitCode(), 0);
  EXPECT_FALSE(setUpCompleted());
}

// The hosting service cannot be reached: its name does not resolve, or nothing answers at its
// address. The first start still ends in a usable program, whose Save button works.
class OfflineFirstRun : public vesk::test::VeskDriver {
 protected:
  void SetUp() override {
    if (vesk::test::kThreadSanitizer) GTEST_SKIP() << vesk::test::kNoSystemNameLookup;
    seedSkipSplash = false;
    // A desktop folder of another name, as a localised desktop has; no ~/Desktop.
    ASSERT_TRUE(QDir(home.path()).mkpath("Schreibtisch"));
    ASSERT_TRUE(QDir(home.path()).mkpath("config"));
    QFile dirs(home.filePath("config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  }

  bool setUpCompleted() const { return prefs().value("LaunchCount").toInt() == 1; }

  // The first start against the service at `endpoint`, past the introduction's Skip to the sheet
  // that says the service cannot be reached.
  void reachTheNoInternetSheet(const QString &endpoint) {
    writePrefs({{"HostoraAPI", endpoint}});
    launch(vesk);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForControl("Skip")) << "no introduction";
    ASSERT_EQ(atspi({"press", "Skip"}), 0);
    ASSERT_TRUE(waitForControl("Retry")) << "no sheet saying the service cannot be reached";
  }

  // Skip on the introduction and on the sheet, then a capture shared with the default Save button.
  void skipThenSave(const QString &endpoint) {
    reachTheNoInternetSheet(endpoint);
    ASSERT_FALSE(HasFatalFailure());
    keepScreenshot(windowFrame("Hostora Account"), "OfflineFirstRun-NoInternet.png");
    ASSERT_EQ(atspi({"press", "Skip"}), 0);
    ASSERT_TRUE(waitFor([&] { return setUpCompleted(); }, 30000)) << log().constData();
    EXPECT_FALSE(prefs().contains("MasterHRAccount"));
    ASSERT_TRUE(waitForControl("Vesk Launcher"));

    stripedWindow({100, 100, 900, 560}, {0x3050d0, 0x30a040, 0xe0c020, 0x808080});
    openSelector();
    ASSERT_FALSE(HasFatalFailure());
    drag({200, 150}, {600, 450});
    ASSERT_EQ(atspi({"press", "Capture an Image"}), 0);
    ASSERT_TRUE(waitForControl("Arrow")) << "no editor";
    ASSERT_EQ(atspi({"press", "Save"}), 0);
    // The default Save button asks where, starting in the desktop folder.
    ASSERT_TRUE(waitFor([&] { return windowShowing("Save Capture"); }, 20000)) << log().constData();
    keepScreenshot(windowFrame("Save Capture"), "OfflineFirstRun-SaveCapture.png");
    ASSERT_EQ(atspi({"press", "Save"}), 0);
    ASSERT_EQ(atspi({"wait", "Capture Saved"}), 0) << log().constData();
    const QStringList saved =
        QDir(home.filePath("Schreibtisch")).entryList({"*.png"}, QDir::Files);
    EXPECT_EQ(saved.size(), 1) << saved.join(", ").toStdString();
  }
};

TEST_F(OfflineFirstRun, WhereTheServicesNameDoesNotResolveSkipGoesOnAndSaveWorks) {
  skipThenSave(QStringLiteral("https://vesk-offline.invalid/api/"));
}

// Leaving the sheet without choosing, by Escape or by its close button, goes on as Skip does: the
// form behind it can only fail, and closing that asks only to sign up or quit.
TEST_F(OfflineFirstRun, LeavingTheNoInternetSheetByEscapeOrItsCloseGoesOnAsSkip) {
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  const QString endpoint = QStringLiteral("http://127.0.0.1:%1/api/").arg(probe.serverPort());
  probe.close();
  const std::pair<const char *, std::function<void()>> leaves[] = {
      {"Escape",
       [this] {
         xdotool({"key", "Escape"});
       }},
      {"close", [this] { EXPECT_TRUE(closeAsWindowManager("No Internet Connection")); }},
  };
  for (const auto &[way, leave] : leaves) {
    SCOPED_TRACE(way);
    QFile::remove(prefsFile());
    reachTheNoInternetSheet(endpoint);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return windowShowing("No Internet Connection"); }));
    leave();
    ASSERT_TRUE(waitFor([&] { return setUpCompleted(); }, 30000)) << log().right(2000).constData();
    EXPECT_FALSE(prefs().contains("MasterHRAccount"));
    EXPECT_TRUE(waitForControl("Vesk Launcher"));
    EXPECT_FALSE(windowShowing("Hostora Account"));
    stopVesk();
  }
}

// The account window's usage-data box is ticked while unanswered, but the no-Internet sheet comes
// up over it at once: Skip stores no consent the user never saw, so the question is asked as for
// one never answered, at this start and the next until it is answered.
TEST_F(OfflineFirstRun, SkipStoresNoUsageConsentTheSheetHid) {
  seedUsageConsent = false;
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  const QString endpoint = QStringLiteral("http://127.0.0.1:%1/api/").arg(probe.serverPort());
  probe.close();
  reachTheNoInternetSheet(endpoint);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(atspi({"press", "Skip"}), 0);
  ASSERT_TRUE(waitFor([&] { return setUpCompleted(); }, 30000)) << log().right(2000).constData();
  EXPECT_FALSE(prefs().contains("UserAllowsSendingStats")) << "consent the user never gave";
  EXPECT_TRUE(waitFor([&] { return windowShowing("Usage Reporting"); })) << "not asked";
  stopVesk();
  EXPECT_FALSE(prefs().contains("UserAllowsSendingStats"));

  startVesk();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(waitFor([&] { return windowShowing("Usage Reporting"); })) << "not asked again";
}

TEST_F(OfflineFirstRun, WhereNothingAnswersAtTheServicesAddressSkipGoesOnAndSaveWorks) {
  // A loopback port that was free a moment ago: connections to it are refused.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  const quint16 port = probe.serverPort();
  probe.close();
  skipThenSave(QStringLiteral("http://127.0.0.1:%1/api/").arg(port));
}

}  // namespace
