/*
 * Tests the Profile base class through the two sample profiles. They cover which settings reach
 * the stored dictionary and how wrongly typed stored values fall back to defaults. They also cover
 * equality and copies, which settings notify the update handler, and how the result dictionary and
 * supported capture kinds follow each class's descriptor.
 */
#include <gtest/gtest.h>

#include "SampleProfile.h"
#include "core/CaptureInfo.h"
#include "support/ProfileChecks.h"

namespace vesk {
namespace {

using test::OnlineSampleProfile;
using test::SampleProfile;

// Update handler that only counts the profiles it is told about, so a test can tell how many
// notifications one change caused.
class CountingHandler : public ProfileUpdateHandlerProtocol {
 public:
  void handleUpdatedProfile(Profile &) override { ++count; }
  int count = 0;
};

// The base isEmbed flag and the true-by-default flag are always written, while the empty folder,
// user and icon are left out. The memory-only secret is dropped whether it comes from the input
// dictionary or from setSecret.
TEST(ProfileTest, TheDictionaryHoldsStoredSettingsAndTextsOnlyWhenSet) {
  SampleProfile empty;
  EXPECT_EQ(empty.serializeToDictionary(), (QVariantMap{{"isEmbed", false}, {"flag", true}}));

  SampleProfile full({{"isEmbed", true}, {"folder", "/a"}, {"flag", false}, {"secret", "s3"}});
  full.setSecret("in memory");
  EXPECT_EQ(full.serializeToDictionary(),
            (QVariantMap{{"isEmbed", true}, {"folder", "/a"}, {"flag", false}}));
  // A memory-only setting is never read from a dictionary either.
  EXPECT_EQ(SampleProfile({{"secret", "from a file"}}).secret(), QString());
}

// A crafted or damaged file gives each setting of the wrong type its default.
TEST(ProfileTest, WronglyTypedValuesTakeTheDefaults) {
  // Each value has a type other than its setting's: a string for a flag, a list for a text and a
  // map for a flag, so each getter must give its default.
  const SampleProfile profile(
      {{"isEmbed", "yes"}, {"folder", QVariantList{1, 2}}, {"flag", QVariantMap{}}});
  EXPECT_FALSE(profile.isEmbed());
  EXPECT_TRUE(profile.folder().isNull());
  EXPECT_TRUE(profile.flag());
  // An integer 0 is accepted as a flag and reads as false, unlike the string "yes" above.
  EXPECT_FALSE(SampleProfile({{"flag", 0}}).flag());  // numbers count as flags
}

// Dictionaries and data round-trip through the stored form; empty ones are absent, and a value of
// another type (a crafted file) is the default.
TEST(ProfileTest, DictionaryAndDataSettingsRoundTrip) {
  // The nested qint64 checks that a dictionary value keeps its inner types through storing and
  // reading back.
  const QVariantMap user{{"name", "alice"}, {"id", qint64(7)}};
  SampleProfile profile;
  profile.setUser(user);
  profile.setIcon(QByteArray("\x89PNG\0", 5));
  const QVariantMap stored = profile.serializeToDictionary();
  EXPECT_EQ(stored.value("user"), QVariant(user));
  EXPECT_EQ(stored.value("icon").toByteArray(), QByteArray("\x89PNG\0", 5));
  EXPECT_EQ(SampleProfile(stored).user(), user);
  // Rebuilding from the stored form gives a profile equal to the original, so user and icon are
  // compared by value.
  EXPECT_TRUE(SampleProfile(stored).isEqual(profile));

  // Setting an empty map or byte array removes the key from the stored form rather than storing an
  // empty value.
  profile.setUser({});
  profile.setIcon({});
  EXPECT_FALSE(profile.serializeToDictionary().contains("user"));
  EXPECT_FALSE(profile.serializeToDictionary().contains("icon"));
  // A string where a dictionary is expected and a map where data is expected both read as empty.
  const SampleProfile crafted({{"user", "alice"}, {"icon", QVariantMap{{"a", 1}}}});
  EXPECT_TRUE(crafted.user().isEmpty());
  EXPECT_TRUE(crafted.icon().isEmpty());
}

TEST(ProfileTest, EqualityAndCopiesFollowTheStoredSettings) {
  SampleProfile full({{"isEmbed", true}, {"folder", "/a"}, {"flag", false}});
  full.setUser({{"name", "alice"}});
  full.setIcon("icon bytes");
  full.setSecret("only here");
  test::expectEveryStoredSettingCounts(full);
  // A copy goes through the stored settings, so it comes back without the memory-only secret.
  EXPECT_TRUE(std::static_pointer_cast<SampleProfile>(full.copy())->secret().isNull());
  SampleProfile otherSecret(full.serializeToDictionary());
  otherSecret.setSecret("another");
  // Profiles that differ only in their memory-only secret still compare equal.
  EXPECT_TRUE(full.isEqual(otherSecret));
  // Absent and empty texts are equal; another class never is.
  EXPECT_TRUE(SampleProfile().isEqual(SampleProfile({{"folder", ""}})));
  // Both profiles are empty, so only the class makes them unequal.
  EXPECT_FALSE(SampleProfile().isEqual(OnlineSampleProfile()));
}

// Each case starts from its own profile with a fresh handler. Only the Announced folder notifies,
// and only when its value really changes. Going from absent to an empty text counts as a change
// here, although isEqual treats the two as equal. Silent, memory-only and base settings never
// notify.
TEST(ProfileTest, OnlyAnnouncedSettingsTellTheStoreAndOnlyWhenTheyChange) {
  const QVariantMap withFolder{{"folder", "/a"}};
  const struct {
    const char *name;
    QVariantMap start;
    std::function<void(SampleProfile &)> change;
    int notifications;
  } cases[] = {
      {"announced setting changes", withFolder, [](SampleProfile &p) { p.setFolder("/b"); }, 1},
      {"announced setting unchanged", withFolder, [](SampleProfile &p) { p.setFolder("/a"); }, 0},
      {"absent becomes empty", {}, [](SampleProfile &p) { p.setFolder(""); }, 1},
      {"silent setting", withFolder, [](SampleProfile &p) { p.setFlag(false); }, 0},
      {"memory only", withFolder, [](SampleProfile &p) { p.setSecret("s"); }, 0},
      {"base flag", withFolder, [](SampleProfile &p) { p.setIsEmbed(true); }, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SampleProfile profile(c.start);
    auto handler = std::make_shared<CountingHandler>();
    profile.setUpdateHandlerDelegate(handler);
    c.change(profile);
    EXPECT_EQ(handler->count, c.notifications);
  }
}

// SampleProfile's ClipboardString result puts the capture's url under clipboardContents. Supported
// kinds follow supportsFileTypes: All takes the movie, while Image accepts only the image capture.
TEST(ProfileTest, ResultDictionaryAndCaptureKindsFollowTheClass) {
  CaptureInfo image;
  image.setFilePath("/tmp/shot.png");
  image.setUrl("https://example.com/s/1");
  CaptureInfo movie;
  movie.setFilePath("/tmp/movie.mp4");
  EXPECT_EQ(SampleProfile().generateResultTypeDictionary(image),
            (QVariantMap{{"clipboardContents", "https://example.com/s/1"}}));
  EXPECT_TRUE(SampleProfile().supportsCapture(movie));
  EXPECT_TRUE(OnlineSampleProfile().supportsCapture(image));
  EXPECT_FALSE(OnlineSampleProfile().supportsCapture(movie));
}

}  // namespace
}  // namespace vesk
