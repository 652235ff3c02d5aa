#include <gtest/gtest.h>

#include <QDir>

#include "core/CaptureInfo.h"
#include "destinations/copy/CopyProfile.h"
#include "destinations/file/FileProfile.h"
#include "destinations/hostora/HostoraProfile.h"

namespace vesk {
namespace {

TEST(FileProfileTest, DictionaryHoldsTextsOnlyWhenSet) {
  FileProfile empty;
  EXPECT_EQ(empty.serializeToDictionary(),
            (QVariantMap{{"isEmbed", false}, {"promptForSaveLocation", false}}));

  const QVariantMap full{{"isEmbed", true}, {"filePath", "~/Shots"}, {"imageEmbedCode", "<img>"},
                         {"videoEmbedCode", "<video>"}, {"promptForSaveLocation", true}};
  FileProfile profile(full);
  EXPECT_EQ(profile.serializeToDictionary(), full);
  EXPECT_EQ(profile.expandedFilePath(), QDir::homePath() + "/Shots");

  auto defaults = std::static_pointer_cast<FileProfile>(FileProfile::defaultProfile());
  EXPECT_TRUE(defaults->promptForSaveLocation());
  EXPECT_FALSE(defaults->isEmbed());
  EXPECT_EQ(defaults->filePath(), "~/Desktop");
  EXPECT_TRUE(defaults->imageEmbedCode().isNull());
}

TEST(FileProfileTest, EqualityComparesEverySetting) {
  const QVariantMap base{{"filePath", "/a"}, {"imageEmbedCode", "i"}, {"videoEmbedCode", "v"},
                         {"promptForSaveLocation", false}, {"isEmbed", false}};
  const FileProfile reference(base);
  EXPECT_TRUE(reference.isEqual(FileProfile(base)));
  EXPECT_TRUE(reference.isEqual(*reference.copy()));
  for (const auto &[key, value] : std::initializer_list<std::pair<QString, QVariant>>{
           {"filePath", "/b"}, {"imageEmbedCode", "j"}, {"videoEmbedCode", "w"},
           {"promptForSaveLocation", true}, {"isEmbed", true}}) {
    QVariantMap changed = base;
    changed[key] = value;
    EXPECT_FALSE(reference.isEqual(FileProfile(changed))) << key.toStdString();
  }
  EXPECT_FALSE(reference.isEqual(CopyProfile()));
  EXPECT_FALSE(CopyProfile().isEqual(reference));
}

TEST(ProfileClassTest, ClassValuesOfTheLocalAndHostingDestinations) {
  struct Case {
    std::shared_ptr<Profile> profile;
    const char *key, *name, *handler, *buttonIcon;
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
  EXPECT_EQ(FileProfile().generateResultTypeDictionary(image),
            (QVariantMap{{"clipboardContents", "https://example.com/s/1"}}));
  EXPECT_EQ(CopyProfile().generateResultTypeDictionary(image),
            (QVariantMap{{"clipboardContents", "/tmp/shot.png"}}));
  EXPECT_TRUE(CopyProfile().supportsCapture(image));
  EXPECT_FALSE(CopyProfile().supportsCapture(movie));
  EXPECT_TRUE(FileProfile().supportsCapture(movie));
}

}  // namespace
}  // namespace vesk
