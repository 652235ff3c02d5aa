#include <gtest/gtest.h>

#include <QDir>

#include "destinations/file/FileProfile.h"
#include "support/ProfileChecks.h"

namespace vesk {
namespace {

const QVariantMap kFull{{"isEmbed", true},
                        {"filePath", "~/Shots"},
                        {"imageEmbedCode", "<img>"},
                        {"videoEmbedCode", "<video>"},
                        {"promptForSaveLocation", true}};

TEST(FileProfileTest, TheFileFormReadsBackAndTextsAreWrittenOnlyWhenSet) {
  EXPECT_EQ(FileProfile().serializeToDictionary(),
            (QVariantMap{{"isEmbed", false}, {"promptForSaveLocation", false}}));
  const FileProfile profile(kFull);
  EXPECT_EQ(profile.filePath(), "~/Shots");
  EXPECT_EQ(profile.imageEmbedCode(), "<img>");
  EXPECT_EQ(profile.videoEmbedCode(), "<video>");
  EXPECT_TRUE(profile.promptForSaveLocation());
  EXPECT_TRUE(profile.isEmbed());
  EXPECT_EQ(profile.expandedFilePath(), QDir::homePath() + "/Shots");
}

TEST(FileProfileTest, EverySettingCountsForEqualityAndCopies) {
  test::expectEveryStoredSettingCounts(FileProfile(kFull));
}

TEST(FileProfileTest, DefaultsAskForTheLocationStartingOnTheDesktop) {
  auto defaults = std::static_pointer_cast<FileProfile>(FileProfile::defaultProfile());
  EXPECT_TRUE(defaults->promptForSaveLocation());
  EXPECT_FALSE(defaults->isEmbed());
  EXPECT_EQ(defaults->filePath(), "~/Desktop");
  EXPECT_EQ(defaults->expandedFilePath(), QDir::homePath() + "/Desktop");
  EXPECT_TRUE(defaults->imageEmbedCode().isNull());
}

}  // namespace
}  // namespace vesk
