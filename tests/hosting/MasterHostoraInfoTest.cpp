/*
 * Checks that MasterHostoraInfo stores its default email address in a UserDefaults file and posts
 * PrefsAccountChanged notices. The fixture counts those notices through an observer on the shared
 * default center, added in SetUp and removed in TearDown. The first test shows that the first
 * address on an empty store posts no notice, while every later set posts one, even with the same
 * value. It also shows that a reread store starts with the saved address. The second test shows
 * that a login map sets the address, but only the address is written to the file.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "hosting/MasterHostoraInfo.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace vesk {
namespace {

class MasterHostoraInfoTest : public ::testing::Test {
 protected:
  // The observer captures this, so TearDown must remove it from the process-wide center before the
  // fixture is destroyed. Otherwise a later notice would reach a dead fixture.
  void SetUp() override {
    mToken = NotificationCenter::defaultCenter().addObserver(
        PrefsAccountChanged, [this](const Notification &) { ++mChanges; });
  }
  void TearDown() override { NotificationCenter::defaultCenter().removeObserver(mToken); }

  QTemporaryDir mDir;
  // This depends on mDir being declared before mPath, since members are built in declaration
  // order. Each test gets a fresh directory, so the stored address starts out null.
  QString mPath = mDir.filePath(QStringLiteral("defaults.plist"));
  int mChanges = 0;
  NotificationCenter::Token mToken = 0;
};

TEST_F(MasterHostoraInfoTest, TheFirstAddressIsQuietAndEveryLaterOneIsAChange) {
  UserDefaults defaults(mPath);
  MasterHostoraInfo info(defaults);
  EXPECT_TRUE(info.defaultEmailAddress().isNull());
  info.setDefaultEmailAddress(QStringLiteral("a@example.com"));
  EXPECT_EQ(mChanges, 0);
  // Setting the same address again still counts as a change. Only the step from no address to the
  // first one is quiet.
  info.setDefaultEmailAddress(QStringLiteral("a@example.com"));
  EXPECT_EQ(mChanges, 1);
  info.setDefaultEmailAddress(QStringLiteral("b@example.com"));
  EXPECT_EQ(mChanges, 2);

  // It was written through to the file: a new run reads it back without a change notice.
  UserDefaults reread(mPath);
  MasterHostoraInfo restarted(reread);
  EXPECT_EQ(restarted.defaultEmailAddress(), QStringLiteral("b@example.com"));
  // Loading the saved address while building MasterHostoraInfo posts no notice, so the count stays
  // at two.
  EXPECT_EQ(mChanges, 2);
  restarted.setDefaultEmailAddress(QStringLiteral("c@example.com"));
  EXPECT_EQ(mChanges, 3);
}

TEST_F(MasterHostoraInfoTest, TheLoginResultSetsTheAddressAndStaysInMemory) {
  UserDefaults defaults(mPath);
  MasterHostoraInfo info(defaults);
  const QVariantMap login{{QStringLiteral("emailAddress"), QStringLiteral("d@example.com")},
                          {QStringLiteral("authCode"), QStringLiteral("code")},
                          {QStringLiteral("userName"), QStringLiteral("dee")}};
  info.setDefaultAccountInfo(login);
  EXPECT_EQ(info.defaultAccountInfo(), login);
  EXPECT_EQ(info.defaultEmailAddress(), QStringLiteral("d@example.com"));
  UserDefaults reread(mPath);
  // Only the address is written, under MasterHRAccount. The auth code and the rest of the login
  // map stay in memory, so a restarted instance has an empty account map.
  EXPECT_EQ(reread.stringForKey(QStringLiteral("MasterHRAccount")), QStringLiteral("d@example.com"));
  EXPECT_FALSE(reread.objectForKey(QStringLiteral("authCode")).isValid());
  MasterHostoraInfo restarted(reread);
  EXPECT_TRUE(restarted.defaultAccountInfo().isEmpty());
}

}  // namespace
}  // namespace vesk
