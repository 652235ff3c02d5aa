#include "sharing/PasswordKeeper.h"

#include <QProcess>
#include <QUuid>
#include <gtest/gtest.h>

namespace vesk {
namespace {

// Runs against the Secret Service of the test's D-Bus session (gnome-keyring, see
// scripts/test-session); each test uses a share type of its own so runs never collide.
class PasswordKeeperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
      GTEST_SKIP() << "no D-Bus session: run through scripts/test-session";
  }
  void TearDown() override {
    PasswordKeeper::deleteKeychainItemFor(
        PasswordKeeper::generateKeychainIdentifier(host, user, shareType));
  }

  const QString shareType = "Test" + QUuid::createUuid().toString(QUuid::Id128);
  const QString host = "ftp.example.com";
  const QString user = "ann";
};

TEST(PasswordKeeperIdentifier, JoinsShareTypeHostAndUserWithColons) {
  EXPECT_EQ(PasswordKeeper::generateKeychainIdentifier("ftp.example.com", "ann", "FTP"),
            "FTP:ftp.example.com:ann");
  EXPECT_EQ(PasswordKeeper::generateKeychainIdentifier(QString(), "a@b.c", "Hostora"),
            "Hostora::a@b.c");
  EXPECT_EQ(PasswordKeeper::generateKeychainIdentifier("h:1", "u:2", "T"), "T:h:1:u:2");
}

TEST_F(PasswordKeeperTest, StoreReplaceLookUpAndDelete) {
  EXPECT_EQ(PasswordKeeper::passwordForHost(host, user, shareType), std::nullopt);

  ASSERT_TRUE(PasswordKeeper::savePasswordToKeychain("first", host, user, shareType));
  EXPECT_EQ(PasswordKeeper::passwordForHost(host, user, shareType), "first");

  ASSERT_TRUE(PasswordKeeper::savePasswordToKeychain("second", host, user, shareType));
  EXPECT_EQ(PasswordKeeper::passwordForHost(host, user, shareType), "second");
  EXPECT_EQ(PasswordKeeper::passwordForHost(host, "bob", shareType), std::nullopt);

  const QString account = PasswordKeeper::generateKeychainIdentifier(host, user, shareType);
  EXPECT_EQ(PasswordKeeper::getPasswordFromKeychainFor(account), "second");
  EXPECT_TRUE(PasswordKeeper::deleteKeychainItemFor(account));
  EXPECT_EQ(PasswordKeeper::passwordForHost(host, user, shareType), std::nullopt);
  EXPECT_FALSE(PasswordKeeper::deleteKeychainItemFor(account));
}

TEST_F(PasswordKeeperTest, Utf8PasswordsComeBackUnchanged) {
  for (const QString &password : {QString::fromUtf8("p\xC3\xA4sswort \xE2\x9C\x93 \xE5\xAF\x86\xE7\xA0\x81"),
                                 QString::fromUtf8("\xF0\x9F\x94\x91 emoji"), QString(" spaced ")}) {
    ASSERT_TRUE(PasswordKeeper::savePasswordToKeychain(password, host, user, shareType));
    EXPECT_EQ(PasswordKeeper::passwordForHost(host, user, shareType), password);
  }
}

// Other keyring tools find the item by the two attributes alone.
TEST_F(PasswordKeeperTest, ItemCarriesTheServiceAndAccountAttributes) {
  ASSERT_TRUE(PasswordKeeper::savePasswordToKeychain("visible", host, user, shareType));
  QProcess tool;
  tool.start("secret-tool", {"lookup", "service", "Vesk", "account",
                             PasswordKeeper::generateKeychainIdentifier(host, user, shareType)});
  ASSERT_TRUE(tool.waitForFinished(20000));
  EXPECT_EQ(tool.readAllStandardOutput(), "visible");
}

}  // namespace
}  // namespace vesk
