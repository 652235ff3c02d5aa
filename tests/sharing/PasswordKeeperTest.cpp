#include "sharing/PasswordKeeper.h"

#include <QProcess>
#include <QUuid>
#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "support/PrivateKeyring.h"
#include "support/TableRows.h"

namespace vesk {
namespace {

// A lookup as text: the password, "<none>" when none is stored, "<keyring failed>" on an error.
QString shown(const PasswordKeeper::Lookup &found) {
  if (!found) return QStringLiteral("<keyring failed>");
  return found->value_or(QStringLiteral("<none>"));
}

// What an earlier version stored: the account name unescaped.
void storeLegacyItem(const QString &account, const QString &password) {
  QProcess tool;
  tool.start("secret-tool", {"store", "--label=legacy", "service", "Vesk", "account", account});
  ASSERT_TRUE(tool.waitForStarted());
  tool.write(password.toUtf8());
  tool.closeWriteChannel();
  ASSERT_TRUE(tool.waitForFinished(20000));
  ASSERT_EQ(tool.exitCode(), 0);
}

// Runs against the Secret Service of the test's D-Bus session (gnome-keyring, see
// scripts/test-session); each test uses a share type of its own so runs never collide.
class PasswordKeeperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
      GTEST_SKIP() << "no D-Bus session: run through scripts/test-session";
  }
  void TearDown() override {
    for (const auto &[h, u] : {std::pair{host, user}, {"h:a", "b"}, {"h", "a:b"}, {"h%", "u"}}) {
      PasswordKeeper::deleteKeychainItemFor(
          PasswordKeeper::generateKeychainIdentifier(h, u, shareType));
      PasswordKeeper::deleteKeychainItemFor(
          PasswordKeeper::legacyKeychainIdentifier(h, u, shareType));
    }
  }

  PasswordKeeper::Lookup lookup(const QString &h, const QString &u) const {
    return PasswordKeeper::passwordForHost(h, u, shareType);
  }

  const QString shareType = "Test" + QUuid::createUuid().toString(QUuid::Id128);
  const QString host = "ftp.example.com";
  const QString user = "ann";
};

TEST(PasswordKeeperIdentifier, PartsAreJoinedByColonsThatNoPartCanForge) {
  const struct {
    const char *host, *user, *shareType, *identifier;
  } cases[] = {
      {"ftp.example.com", "ann", "FTP", "FTP:ftp.example.com:ann"},
      {"", "a@b.c", "Hostora", "Hostora::a@b.c"},
      {"h:a", "b", "T", "T:h%3Aa:b"},
      {"h", "a:b", "T", "T:h:a%3Ab"},
      {"100%", "u", "T", "T:100%25:u"},
      {"h%3Aa", "b", "T", "T:h%253Aa:b"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(PasswordKeeper::generateKeychainIdentifier(c.host, c.user, c.shareType),
              c.identifier);
  EXPECT_EQ(PasswordKeeper::legacyKeychainIdentifier("h:a", "b", "T"), "T:h:a:b");
}

TEST_F(PasswordKeeperTest, StoreReplaceLookUpAndDelete) {
  EXPECT_EQ(shown(lookup(host, user)), "<none>");

  ASSERT_TRUE(PasswordKeeper::savePasswordToKeychain("first", host, user, shareType));
  EXPECT_EQ(shown(lookup(host, user)), "first");

  ASSERT_TRUE(PasswordKeeper::savePasswordToKeychain("second", host, user, shareType));
  EXPECT_EQ(shown(lookup(host, user)), "second");
  EXPECT_EQ(shown(lookup(host, "bob")), "<none>");

  const QString account = PasswordKeeper::generateKeychainIdentifier(host, user, shareType);
  EXPECT_EQ(shown(PasswordKeeper::getPasswordFromKeychainFor(account)), "second");
  EXPECT_EQ(PasswordKeeper::deleteKeychainItemFor(account), true);
  EXPECT_EQ(shown(lookup(host, user)), "<none>");
  EXPECT_EQ(PasswordKeeper::deleteKeychainItemFor(account), false);
}

TEST_F(PasswordKeeperTest, Utf8PasswordsComeBackUnchanged) {
  const QString passwords[] = {
      QString::fromUtf8("p\xC3\xA4sswort \xE2\x9C\x93 \xE5\xAF\x86\xE7\xA0\x81"),
      QString::fromUtf8("\xF0\x9F\x94\x91 emoji"), QString(" spaced ")};
  test::forEachRow(passwords, [&](const QString &password) {
    ASSERT_TRUE(PasswordKeeper::savePasswordToKeychain(password, host, user, shareType));
    EXPECT_EQ(shown(lookup(host, user)), password);
  });
}

// "h:a" + "b" and "h" + "a:b" once named one item, so saving one replaced the other's password.
TEST_F(PasswordKeeperTest, AccountsWhoseJoinedNamesLookAlikeKeepTheirOwnPasswords) {
  ASSERT_TRUE(PasswordKeeper::savePasswordToKeychain("first", "h:a", "b", shareType));
  ASSERT_TRUE(PasswordKeeper::savePasswordToKeychain("second", "h", "a:b", shareType));
  EXPECT_EQ(shown(lookup("h:a", "b")), "first");
  EXPECT_EQ(shown(lookup("h", "a:b")), "second");
}

// Items stored by an earlier version under the unescaped name are still found.
TEST_F(PasswordKeeperTest, ItemsOfEarlierVersionsAreStillFound) {
  storeLegacyItem(PasswordKeeper::legacyKeychainIdentifier("h:a", "b", shareType), "old");
  storeLegacyItem(PasswordKeeper::legacyKeychainIdentifier("h%", "u", shareType), "percent");
  EXPECT_EQ(shown(lookup("h:a", "b")), "old");
  EXPECT_EQ(shown(lookup("h%", "u")), "percent");
  // Saving again stores under the new name, which then wins.
  ASSERT_TRUE(PasswordKeeper::savePasswordToKeychain("new", "h:a", "b", shareType));
  EXPECT_EQ(shown(lookup("h:a", "b")), "new");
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

// Without a Secret Service (no session bus at all here) nothing is "not stored": the lookup and
// the save fail, so a destination can tell the user the keyring failed.
TEST(PasswordKeeperFailures, NoKeyringIsAFailureNotAMissingPassword) {
  if (!test::isChildRun()) {
    QProcessEnvironment broken;
    broken.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vesk-test-bus");
    EXPECT_EQ(test::runCurrentTestInChild({}, broken), 0);
    return;
  }
  const auto found = PasswordKeeper::passwordForHost("h", "u", "T");
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().kind, KeychainError::Kind::Unavailable);
  const auto saved = PasswordKeeper::savePasswordToKeychain("pw", "h", "u", "T");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().kind, KeychainError::Kind::Unavailable);
}

// A desktop without a keyring (no Secret Service on the bus) keeps no password: the destination
// must ask the user to sign in, not fail every share with "Keychain Error".
TEST(PasswordKeeperFailures, NoKeyringMeansNoSignInPasswordSoTheDestinationAsks) {
  if (!test::isChildRun()) {
    QProcessEnvironment noKeyring;
    noKeyring.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vesk-test-bus");
    EXPECT_EQ(test::runCurrentTestInChild({}, noKeyring), 0);
    return;
  }
  const PasswordKeeper::Lookup found =
      PasswordKeeper::passwordForSignIn({}, "someone@example.com", "Hostora");
  ASSERT_TRUE(found.has_value()) << qPrintable(found.error().message);
  EXPECT_FALSE(found->has_value());
}

// A keyring nobody unlocked (a Secret Service running, no prompter) hides its items without an
// error of its own: a lookup finds no password there, under either name, so the destination asks
// for it as it does with none stored; a store there fails and says so. Runs on a private keyring,
// since it locks every collection, with no display a prompter could open on.
TEST(PasswordKeeperFailures, ALockedKeyringLooksUpAsNoStoredPassword) {
  if (!test::isChildRun()) {
    EXPECT_EQ(test::runCurrentTestOnPrivateKeyring(), 0);
    return;
  }
  ASSERT_TRUE(PasswordKeeper::savePasswordToKeychain("pw", "h", "u", "T"));
  ASSERT_EQ(shown(PasswordKeeper::passwordForHost("h", "u", "T")), "pw");
  ASSERT_NO_FATAL_FAILURE(storeLegacyItem("T:h:a:b", "legacy"));
  ASSERT_TRUE(test::lockKeyring());

  EXPECT_EQ(shown(PasswordKeeper::passwordForHost("h", "u", "T")), "<none>");
  EXPECT_EQ(shown(PasswordKeeper::passwordForHost("h", "a:b", "T")), "<none>");
  EXPECT_EQ(shown(PasswordKeeper::passwordForHost("other", "u", "T")), "<none>");
  const auto saved = PasswordKeeper::savePasswordToKeychain("new", "h", "u", "T");
  ASSERT_FALSE(saved.has_value());
}

}  // namespace
}  // namespace vesk
