/*
 * Tests HostoraProfile's equality and copying, its values when settings are absent, which setters
 * notify the update handler, and whether a saved profile's file holds its secret. CountingHandler
 * counts how often the profile reports an update, and kFull is the complete settings map that the
 * equality and file tests build from. The file test registers the profile class with a loader,
 * saves the profile through one ProfileManager, reads the written file, and then reloads it
 * through a second manager.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "destinations/hostora/HostoraProfile.h"
#include "hosting/MasterHostoraInfo.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "support/FolderContents.h"
#include "support/ProfileChecks.h"
#include "support/TempHome.h"

namespace vesk {
namespace {

// A fresh handler is made for each table case, so its count starts at zero and shows only that
// case's notifications.
class CountingHandler : public ProfileUpdateHandlerProtocol {
 public:
  void handleUpdatedProfile(Profile &) override { ++count; }
  int count = 0;
};

// Eight settings given explicitly; folderAbleToEmbed is false here, so it differs from the value
// an absent setting yields.
const QVariantMap kFull{{"isEmbed", true},
                        {"userEmailAddress", "a@b.c"},
                        {"destinationFolder", "Work"},
                        {"userName", "ann"},
                        {"storePasswordInKeychain", true},
                        {"allowCommenting", true},
                        {"emailCommentingNotifications", true},
                        {"folderAbleToEmbed", false}};

TEST(HostoraProfileTest, EverySettingButTheAuthCodeCountsForEqualityAndCopies) {
  HostoraProfile profile(kFull);
  // The code is set after construction, so the later comparison with a fresh kFull profile, which
  // has no code, shows the code does not count for isEqual.
  profile.setAuthCode("SECRET-AUTH-CODE");
  test::expectEveryStoredSettingCounts(profile);
  // A copy starts without the auth code even though the source has one.
  EXPECT_TRUE(std::static_pointer_cast<HostoraProfile>(profile.copy())->authCode().isEmpty());
  EXPECT_TRUE(profile.isEqual(HostoraProfile(kFull)));
}

TEST(HostoraProfileTest, AbsentSettingsAndDefaults) {
  test::TempHome home;
  HostoraProfile empty;
  EXPECT_TRUE(empty.folderAbleToEmbed());   // absent means able
  EXPECT_FALSE(empty.storePasswordInKeychain());
  EXPECT_FALSE(empty.serializeToDictionary().contains("userEmailAddress"));

  auto defaults = std::static_pointer_cast<HostoraProfile>(HostoraProfile::defaultProfile());
  EXPECT_EQ(defaults->destinationFolder(), "Vesk");
  EXPECT_TRUE(defaults->storePasswordInKeychain());
  EXPECT_TRUE(defaults->folderAbleToEmbed());
  // The address is null, not just empty, until a default address is set on the shared master info.
  EXPECT_TRUE(defaults->userEmailAddress().isNull());

  // Changing the shared default address changes what the next defaultProfile call returns.
  MasterHostoraInfo::sharedMasterInfo().setDefaultEmailAddress("ann@example.com");
  EXPECT_EQ(std::static_pointer_cast<HostoraProfile>(HostoraProfile::defaultProfile())
                ->userEmailAddress(),
            "ann@example.com");
}

TEST(HostoraProfileTest, TheAccountTellsTheStoreOnlyWhenItReallyChanges) {
  const struct {
    const char *name;
    std::function<void(HostoraProfile &)> change;
    int notifications;
  } cases[] = {
      {"new address", [](HostoraProfile &p) { p.setUserEmailAddress("new@b.c"); }, 1},
      {"same address other case", [](HostoraProfile &p) { p.setUserEmailAddress("A@B.C"); }, 0},
      {"null address", [](HostoraProfile &p) { p.setUserEmailAddress(QString()); }, 0},
      {"first user name", [](HostoraProfile &p) { p.setUserName("ann"); }, 1},
      {"keychain flag changes", [](HostoraProfile &p) { p.setStorePasswordInKeychain(false); }, 1},
      {"keychain flag unchanged", [](HostoraProfile &p) { p.setStorePasswordInKeychain(true); }, 0},
      {"folder", [](HostoraProfile &p) { p.setDestinationFolder("Other"); }, 0},
      {"auth code", [](HostoraProfile &p) { p.setAuthCode("code"); }, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds its own profile, so one case's change never becomes the next case's
    // starting point.
    HostoraProfile profile({{"userEmailAddress", "a@b.c"}, {"storePasswordInKeychain", true}});
    auto handler = std::make_shared<CountingHandler>();
    profile.setUpdateHandlerDelegate(handler);
    c.change(profile);
    EXPECT_EQ(handler->count, c.notifications);
  }
  HostoraProfile profile({{"userEmailAddress", "a@b.c"}});
  profile.setUserEmailAddress("A@B.C");
  // A case-insensitive match keeps the stored spelling rather than taking the new one.
  EXPECT_EQ(profile.userEmailAddress(), "a@b.c");   // the stored spelling is kept
}

// The auth code is a secret: it never reaches the profile file.
TEST(HostoraProfileTest, TheAuthCodeNeverReachesTheProfileFile) {
  test::TempHome home;
  ProfileLoader loader;
  // The second manager can only rebuild a HostoraProfile from the file if the class is registered
  // here.
  ASSERT_TRUE(loader.registerProfileClass<HostoraProfile>());
  auto profile = std::make_shared<HostoraProfile>(kFull);
  profile->setAuthCode("SECRET-AUTH-CODE");
  QString guid;
  {
    ProfileManager store(loader);
    guid = store.registerShareProfile(profile);
  }
  QFile file(QDir(ProfileManager::pathToProfileFolder()).filePath(guid + ".plist"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // Checks that the file holds the settings at all, so the secret checks cannot pass on an empty
  // file.
  EXPECT_TRUE(bytes.contains("ann"));
  EXPECT_TRUE(test::holdsNoSecret(bytes, {"SECRET-AUTH-CODE"}));
  EXPECT_FALSE(bytes.contains("authCode"));
  // The reloaded profile must equal the original, which is possible because the code does not
  // count for equality, and it comes back without a code.
  ProfileManager reread(loader);
  reread.readPreferences();
  auto loaded = std::dynamic_pointer_cast<HostoraProfile>(reread.profileForGUID(guid));
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->isEqual(*profile));
  EXPECT_TRUE(loaded->authCode().isEmpty());
}

}  // namespace
}  // namespace vesk
