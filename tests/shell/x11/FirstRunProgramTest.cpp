// The program's first start on a private X server, against the loopback fake of the hosting
// service: the introduction and the account window come first, the account made or signed in to
// becomes the default one and the set-up completes. Driven over AT-SPI by the controls' names.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <csignal>
#include <functional>

#include "hosting/HostoraTestBed.h"
#include "platform/PropertyList.h"
#include "sharing/PasswordKeeper.h"
#include "support/FolderContents.h"
#include "support/ProgramEnvironment.h"
#include "support/SanitizerSkips.h"
#include "support/Wait.h"

namespace {

using vesk::test::HostoraTestBed;

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 30000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return false;
    QThread::msleep(100);
  }
  return true;
}

class FirstRunProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (vesk::test::kThreadSanitizer) GTEST_SKIP() << vesk::test::kNoSystemNameLookup;
    email = QStringLiteral("first-%1@example.com")
                .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).left(8));
    // Only the service's settings: the rest of the preferences is the first start's own.
    QDir(home.path()).mkpath("config/vesk");
    ASSERT_TRUE(vesk::PropertyList::writeFile(
        prefsFile(),
        QVariantMap{{"HostoraAPI", bed.endpoint()},
                    {"HostoraAPIKey", bed.fake.options().apiKey},
                    {"HostoraSecretKey", bed.fake.options().secretKey}},
        vesk::PlistFormat::Xml));
  }

  void TearDown() override {
    if (program.state() != QProcess::NotRunning) {
      program.terminate();
      if (!program.waitForFinished(10000)) program.kill();
      program.waitForFinished();
    }
    vesk::PasswordKeeper::deleteKeychainItemFor(
        vesk::PasswordKeeper::generateKeychainIdentifier({}, email, "Hostora"));
  }

  void start() {
    QDir(home.path()).mkpath("run");
    QFile::setPermissions(home.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = vesk::test::programEnvironment(home);
    env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(VESK_PROGRAM, {});
    ASSERT_TRUE(program.waitForStarted());
  }

  // One command of the AT-SPI driver on the running program; true when it succeeded.
  bool atspi(const QStringList &arguments) {
    QProcess driver;
    driver.setProcessChannelMode(QProcess::ForwardedChannels);
    driver.start("/usr/bin/python3",
                 QStringList{VESK_TEST_SUPPORT_DIR "/atspi-control", QString::number(program.processId())} +
                     arguments);
    return driver.waitForFinished(vesk::test::scaledMs(90000)) && driver.exitStatus() == QProcess::NormalExit &&
           driver.exitCode() == 0;
  }
  bool waitForControl(const QString &name) {
    return atspi({"wait", name, QString::number(vesk::test::scaledMs(45000) / 1000)});
  }

  QString prefsFile() const { return home.filePath("config/vesk/com.holVane.vesk.plist"); }
  QVariantMap prefs() const {
    auto read = vesk::PropertyList::readFile(prefsFile());
    return read ? read->toMap() : QVariantMap();
  }
  bool setUpCompleted() const { return prefs().value("LaunchCount").toInt() == 1; }

  // Everything the program wrote, to look for what must never be written.
  QByteArray everyFile() const {
    return vesk::test::everyFileIn(home.path());
  }

  QTemporaryDir home;
  HostoraTestBed bed;
  QProcess program;
  QString email;
};

TEST_F(FirstRunProgram, CreatingAnAccountMakesItTheDefaultAndTheSetUpCompletes) {
  start();
  ASSERT_TRUE(waitForControl("Skip")) << "no introduction";
  EXPECT_FALSE(setUpCompleted());
  ASSERT_TRUE(atspi({"press", "Skip"}));
  ASSERT_TRUE(waitForControl("Create"));
  ASSERT_TRUE(atspi({"set", "Email", email}));
  ASSERT_TRUE(atspi({"set", "Display Name", "Firstcomer"}));
  ASSERT_TRUE(atspi({"set", "Password", "first-secret-9"}));
  ASSERT_TRUE(atspi({"press", "Create"}));

  ASSERT_TRUE(waitFor([&] { return setUpCompleted(); })) << "the set-up never completed";
  EXPECT_EQ(prefs().value("MasterHRAccount").toString(), email);
  ASSERT_TRUE(bed.fake.user("Firstcomer"));
  EXPECT_TRUE(bed.fake.user("Firstcomer")->activated);
  const auto stored = vesk::PasswordKeeper::passwordForHost({}, email, "Hostora");
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, std::optional<QString>("first-secret-9"));
  // The default share button is the new account's; its password is in the keyring only.
  EXPECT_TRUE(everyFile().contains(email.toUtf8()));
  EXPECT_FALSE(everyFile().contains("first-secret-9"));
}

TEST_F(FirstRunProgram, SigningInToAnAccountMakesItTheDefault) {
  bed.fake.addUser("returning", email, "older-secret-7");
  start();
  ASSERT_TRUE(waitForControl("Skip"));
  ASSERT_TRUE(atspi({"press", "Skip"}));
  ASSERT_TRUE(waitForControl("Sign In"));
  ASSERT_TRUE(atspi({"press", "Sign In"}));
  ASSERT_TRUE(waitForControl("Login"));
  ASSERT_TRUE(atspi({"set", "Email", email}));
  ASSERT_TRUE(atspi({"set", "Password", "older-secret-7"}));
  ASSERT_TRUE(atspi({"press", "Login"}));
  ASSERT_TRUE(waitFor([&] { return setUpCompleted(); }));
  EXPECT_EQ(prefs().value("MasterHRAccount").toString(), email);
  EXPECT_FALSE(everyFile().contains("older-secret-7"));
}

// A logout or kill while the account window waits for the user ends the program normally.
TEST_F(FirstRunProgram, ATerminationWhileTheAccountWindowIsOpenDoesNotHang) {
  start();
  ASSERT_TRUE(waitForControl("Skip"));
  ASSERT_TRUE(atspi({"press", "Skip"}));
  ASSERT_TRUE(waitForControl("Create"));
  ASSERT_EQ(::kill(program.processId(), SIGTERM), 0);
  ASSERT_TRUE(program.waitForFinished(20000)) << "the program hung";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_FALSE(setUpCompleted());
}

}  // namespace
