/*
 * Checks the Evernote profile class constants, its stored dictionary form, and the case rule for
 * user names. It also tests two static helpers on the share handler: choosing a notebook by exact
 * name, and MD5 hashing.
 */
#include <gtest/gtest.h>

#include "destinations/evernote/EvernoteProfile.h"
#include "destinations/evernote/EvernoteShareHandler.h"
#include "support/ProfileChecks.h"

namespace vesk {
namespace {

TEST(EvernoteProfileTest, ClassValuesAndStoredForm) {
  const ProfileClass &evernote = EvernoteProfile::staticProfileClass();
  EXPECT_EQ(evernote.serializationKey, "everNoteProfile");
  EXPECT_EQ(evernote.profileName, "Evernote");
  EXPECT_EQ(evernote.shareHandlerName, "EvernoteShareHandler");
  EXPECT_EQ(evernote.defaultIconPath, "EvernoteShareHandler");
  EXPECT_EQ(evernote.defaultButtonIconPath, "bEvernote");
  EXPECT_EQ(evernote.supportsFileTypes, FileTypes::Image);
  EXPECT_EQ(evernote.resultType, ResultTypeKind::ClipboardString);

  // A default profile keeps only the flags; texts appear once set.
  const auto fresh = EvernoteProfile::defaultProfile();
  // A default profile serializes only the two booleans. The texts userName and notebook are absent
  // until they are set.
  EXPECT_EQ(fresh->serializeToDictionary(),
            (QVariantMap{{"isEmbed", false}, {"shouldStorePasswordInKeychain", false}}));

  EvernoteProfile full({{"userName", "ann"},
                        {"shouldStorePasswordInKeychain", true},
                        {"notebook", "Work"},
                        {"isEmbed", true}});
  EXPECT_EQ(full.userName(), "ann");
  EXPECT_TRUE(full.shouldStorePasswordInKeychain());
  EXPECT_EQ(full.notebook(), "Work");
  test::expectEveryStoredSettingCounts(full);

  // An empty CaptureInfo is passed in, and the result is the fixed clipboard text for this
  // destination.
  EXPECT_EQ(full.generateResultTypeDictionary(CaptureInfo()),
            (QVariantMap{{"clipboardContents", "Evernote!"}}));
}

TEST(EvernoteProfileTest, AUserNameInAnotherCaseKeepsTheStoredOne) {
  EvernoteProfile profile({{"userName", "Ann"}});
  // A name that differs from the stored one only in case leaves the stored spelling in place. A
  // different name replaces it, and an empty name is ignored.
  profile.setUserName("ann");
  EXPECT_EQ(profile.userName(), "Ann");
  profile.setUserName("bob");
  EXPECT_EQ(profile.userName(), "bob");
  profile.setUserName(QString());
  EXPECT_EQ(profile.userName(), "bob");
}

TEST(EvernoteProfileTest, NotebooksMatchExactlyAndHashesAreMD5) {
  std::vector<edam::Notebook> notebooks(3);
  // Two notebooks are both named "Work", so the expected nb2 shows that the lookup returns the
  // first exact match in array order. A name in another case matches nothing, and an empty array
  // gives nullptr.
  const char *names[] = {"work", "Work", "Work"};
  for (int i = 0; i < 3; ++i) {
    notebooks[i].__set_name(names[i]);
    notebooks[i].__set_guid("nb" + std::to_string(i + 1));
  }
  EXPECT_EQ(EvernoteShareHandler::notebookFromArray(notebooks, "Work")->guid, "nb2");
  EXPECT_EQ(EvernoteShareHandler::notebookFromArray(notebooks, "work")->guid, "nb1");
  EXPECT_EQ(EvernoteShareHandler::notebookFromArray(notebooks, "WORK"), nullptr);
  EXPECT_EQ(EvernoteShareHandler::notebookFromArray({}, "Work"), nullptr);

  // 16 bytes is the length of an MD5 digest. The hex form spells the digest as 32 lowercase
  // hexadecimal characters.
  EXPECT_EQ(EvernoteShareHandler::hashMD5("abc").size(), 16);
  EXPECT_EQ(EvernoteShareHandler::hashDataAsHexString("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(EvernoteShareHandler::hashDataAsHexString(""), "d41d8cd98f00b204e9800998ecf8427e");
}

}  // namespace
}  // namespace vesk
