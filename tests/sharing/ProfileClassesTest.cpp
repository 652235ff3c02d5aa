/*
 * Checks the settings classes of the file, copy and Hostora destinations: how each turns to and
 * from a dictionary, how equality is decided, the fixed class values each reports, and which
 * setters notify an update handler. Profiles are built from QVariantMap dictionaries and read back
 * through serializeToDictionary or their accessors. The Hostora defaults test runs under a
 * temporary home because the default profile reads the user defaults. CountingHandler is attached
 * as the update delegate so a test can count notifications.
 */
#include "core/CaptureInfo.h"
#include "sharing/copy/CopyProfile.h"
#include "sharing/file/FileProfile.h"
#include "sharing/HostoraProfile.h"
#include "support/TempHome.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

namespace vesk {
namespace {

// Counts each handleUpdatedProfile call, so a test can tell how many times a setter notified the
// delegate; the profile passed in is ignored.
class CountingHandler : public ProfileUpdateHandlerProtocol {
 public:
  void handleUpdatedProfile(Profile &) override { ++count; }
  int count = 0;
};

TEST(FileProfileTest, DictionaryHoldsTextsOnlyWhenSet) {
  FileProfile empty;
  // A default-built profile serializes only its two booleans, because its text settings were never
  // set.
  EXPECT_EQ(empty.serializeToDictionary(),
            (QVariantMap{{"isEmbed", false}, {"promptForSaveLocation", false}}));

  const QVariantMap full{{"isEmbed", true}, {"filePath", "~/Shots"}, {"imageEmbedCode", "<img>"},
                         {"videoEmbedCode", "<video>"}, {"promptForSaveLocation", true}};
  FileProfile profile(full);
  EXPECT_EQ(profile.serializeToDictionary(), full);
  // A leading ~ in filePath expands to the home directory, so ~/Shots becomes the home path
  // followed by /Shots.
  EXPECT_EQ(profile.expandedFilePath(), QDir::homePath() + "/Shots");

  auto defaults = std::static_pointer_cast<FileProfile>(FileProfile::defaultProfile());
  EXPECT_TRUE(defaults->promptForSaveLocation());
  EXPECT_FALSE(defaults->isEmbed());
  EXPECT_EQ(defaults->filePath(), "~/Desktop");
  // No embed code is set by default, so the text is null rather than merely empty.
  EXPECT_TRUE(defaults->imageEmbedCode().isNull());
}

TEST(FileProfileTest, EqualityComparesEverySetting) {
  const QVariantMap base{{"filePath", "/a"}, {"imageEmbedCode", "i"}, {"videoEmbedCode", "v"},
                         {"promptForSaveLocation", false}, {"isEmbed", false}};
  const FileProfile reference(base);
  EXPECT_TRUE(reference.isEqual(FileProfile(base)));
  EXPECT_TRUE(reference.isEqual(*reference.copy()));
  // Each row changes one setting of base; any single difference must make the profiles unequal,
  // and the key is printed on failure to show which setting equality missed.
  for (const auto &[key, value] : std::initializer_list<std::pair<QString, QVariant>>{
           {"filePath", "/b"}, {"imageEmbedCode", "j"}, {"videoEmbedCode", "w"},
           {"promptForSaveLocation", true}, {"isEmbed", true}}) {
    QVariantMap changed = base;
    changed[key] = value;
    EXPECT_FALSE(reference.isEqual(FileProfile(changed))) << key.toStdString();
  }
  // Profiles of different classes are unequal whichever side the comparison starts from.
  EXPECT_FALSE(reference.isEqual(CopyProfile()));
  EXPECT_FALSE(CopyProfile().isEqual(reference));
}

TEST(CopyProfileTest, AnyTwoCopyProfilesAreEqual) {
  // Even a differing isEmbed leaves two copy profiles equal.
  EXPECT_TRUE(CopyProfile().isEqual(CopyProfile({{"isEmbed", true}})));
}

TEST(ProfileClassTest, ClassValuesOfTheLocalAndHostingDestinations) {
  struct Case {
    std::shared_ptr<Profile> profile;
    const char *key, *name, *handler, *buttonIcon;
    // kinds is compared with supportsFileTypes as a plain number.
    unsigned kinds;
    ResultTypeKind result;
    bool internet;
  } cases[] = {
      {std::make_shared<FileProfile>(), "fpProfile", "Save", "FileShareHandler2", "bSave", 7,
       ResultTypeKind::ClipboardString, false},
      {std::make_shared<CopyProfile>(), "cpProfile", "Copy", "CopyShareHandler2", "bCopy", 1,
       ResultTypeKind::ClipboardImage, false},
      {std::make_shared<HostoraProfile>(), "hrProfile", "Hostora", "HostoraShareHandler2", "bShare",
       7, ResultTypeKind::ClipboardString, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(c.profile->serializationKey(), c.key);
    EXPECT_EQ(c.profile->profileName(), c.name);
    // For every row the usage data share type is expected to equal the profile name.
    EXPECT_EQ(c.profile->usageDataShareType(), c.name);
    EXPECT_EQ(c.profile->shareHandlerName(), c.handler);
    EXPECT_EQ(c.profile->defaultButtonIconPath(), c.buttonIcon);
    EXPECT_EQ(c.profile->supportsFileTypes(), c.kinds);
    EXPECT_EQ(c.profile->resultType(), c.result);
    EXPECT_EQ(c.profile->requiresInternetAccess(), c.internet);
  }
}

TEST(ProfileClassTest, ResultDictionaryAndCaptureKinds) {
  CaptureInfo image;
  image.setFilePath("/tmp/shot.png");
  image.setUrl("https://example.com/s/1");
  CaptureInfo movie;
  movie.setFilePath("/tmp/movie.mp4");
  // The file profile puts the capture's URL on the clipboard and the copy profile its file path;
  // the copy profile rejects a movie capture, which the file profile accepts.
  EXPECT_EQ(FileProfile().generateResultTypeDictionary(image),
            (QVariantMap{{"clipboardContents", "https://example.com/s/1"}}));
  EXPECT_EQ(CopyProfile().generateResultTypeDictionary(image),
            (QVariantMap{{"clipboardContents", "/tmp/shot.png"}}));
  EXPECT_TRUE(CopyProfile().supportsCapture(image));
  EXPECT_FALSE(CopyProfile().supportsCapture(movie));
  EXPECT_TRUE(FileProfile().supportsCapture(movie));
}

TEST(HostoraProfileTest, DictionaryDefaultsAndCopy) {
  test::TempHome home;   // the default profile reads the user defaults
  HostoraProfile empty;
  // A profile built from no dictionary reports folderAbleToEmbed as true, and serialization leaves
  // out the unset address.
  EXPECT_TRUE(empty.folderAbleToEmbed());   // absent means able
  EXPECT_FALSE(empty.storePasswordInKeychain());
  EXPECT_FALSE(empty.serializeToDictionary().contains("userEmailAddress"));

  HostoraProfile profile({{"userEmailAddress", "a@b.c"}, {"destinationFolder", "Vesk"},
                          {"storePasswordInKeychain", true}, {"folderAbleToEmbed", false}});
  profile.setAuthCode("code");
  auto copied = std::static_pointer_cast<HostoraProfile>(profile.copy());
  EXPECT_TRUE(copied->isEqual(profile));
  // The copy equals the original yet has no auth code, so the copy does not carry the code over
  // and equality does not look at it.
  EXPECT_TRUE(copied->authCode().isEmpty());
  EXPECT_FALSE(copied->folderAbleToEmbed());

  auto defaults = std::static_pointer_cast<HostoraProfile>(HostoraProfile::defaultProfile());
  EXPECT_EQ(defaults->destinationFolder(), "Vesk");
  EXPECT_TRUE(defaults->storePasswordInKeychain());
  EXPECT_TRUE(defaults->folderAbleToEmbed());
}

TEST(HostoraProfileTest, WhichSettersTellTheStore) {
  struct Case {
    const char *name;
    std::function<void(HostoraProfile &)> change;
    // How many times the delegate must be told of the change.
    int notifications;
  } cases[] = {
      {"new address", [](HostoraProfile &p) { p.setUserEmailAddress("new@b.c"); }, 1},
      {"same address other case", [](HostoraProfile &p) { p.setUserEmailAddress("A@B.C"); }, 0},
      {"null address", [](HostoraProfile &p) { p.setUserEmailAddress(QString()); }, 0},
      {"first user name", [](HostoraProfile &p) { p.setUserName("ann"); }, 1},
      {"keychain flag changes", [](HostoraProfile &p) { p.setStorePasswordInKeychain(false); }, 1},
      {"keychain flag unchanged", [](HostoraProfile &p) { p.setStorePasswordInKeychain(true); }, 0},
      {"folder", [](HostoraProfile &p) { p.setDestinationFolder("Other"); }, 0},
  };
  // An address differing only in case, a null address, an unchanged keychain flag and a new folder
  // notify nothing; a new address, a first user name and a changed flag each notify once.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh profile and handler for each row keep the counts from adding up across rows; the
    // starting address and flag are what the unchanged rows repeat.
    HostoraProfile profile({{"userEmailAddress", "a@b.c"}, {"storePasswordInKeychain", true}});
    auto handler = std::make_shared<CountingHandler>();
    profile.setUpdateHandlerDelegate(handler);
    c.change(profile);
    EXPECT_EQ(handler->count, c.notifications);
  }
}

TEST(HostoraProfileTest, EqualityComparesSettingsButNotTheAuthCode) {
  HostoraProfile a({{"userEmailAddress", "a@b.c"}, {"userName", "ann"}});
  HostoraProfile b({{"userEmailAddress", "a@b.c"}, {"userName", "ann"}});
  b.setAuthCode("x");
  EXPECT_TRUE(a.isEqual(b));
  b.setAllowCommenting(true);
  EXPECT_FALSE(a.isEqual(b));
  // Leaving out userName makes the profiles differ, so the user name takes part in equality.
  EXPECT_FALSE(a.isEqual(HostoraProfile({{"userEmailAddress", "a@b.c"}})));
}

}  // namespace
}  // namespace vesk
