/*
 * Checks the file destination's profile: which keys its dictionary form holds, how its stored path
 * expands, with "~/Desktop" resolved through the XDG desktop entry and falling back to the home
 * folder, that every setting counts for equality and copies, and its defaults.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "destinations/file/FileProfile.h"
#include "support/ProfileChecks.h"
#include "support/TempHome.h"

namespace vesk {
namespace {

const QVariantMap kFull{{"isEmbed", true},
                        {"filePath", "~/Shots"},
                        {"imageEmbedCode", "<img>"},
                        {"videoEmbedCode", "<video>"},
                        {"promptForSaveLocation", true}};

TEST(FileProfileTest, TheFileFormReadsBackAndTextsAreWrittenOnlyWhenSet) {
  // A default profile writes only its two flags; the path and the two embed codes are written only
  // once they have been set.
  EXPECT_EQ(FileProfile().serializeToDictionary(),
            (QVariantMap{{"isEmbed", false}, {"promptForSaveLocation", false}}));
  const FileProfile profile(kFull);
  EXPECT_EQ(profile.filePath(), "~/Shots");
  EXPECT_EQ(profile.imageEmbedCode(), "<img>");
  EXPECT_EQ(profile.videoEmbedCode(), "<video>");
  EXPECT_TRUE(profile.promptForSaveLocation());
  EXPECT_TRUE(profile.isEmbed());
  // A leading "~" expands to the home folder.
  EXPECT_EQ(profile.expandedFilePath(), QDir::homePath() + "/Shots");
  // The stored "Desktop" is the desktop folder, whatever its name, and never a missing folder.
  test::TempHome home;
  ASSERT_TRUE(QDir(home.path()).mkpath("Bureau"));
  // The temporary home's config/user-dirs.dirs names Bureau as the desktop folder.
  QFile dirs(home.file("config/user-dirs.dirs"));
  ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
  dirs.write("XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
  dirs.close();
  FileProfile desktop;
  desktop.setFilePath("~/Desktop");
  // "~/Desktop" resolves through that entry to Bureau rather than to a folder literally named
  // Desktop.
  EXPECT_EQ(desktop.expandedFilePath(), home.file("Bureau"));
  ASSERT_TRUE(QDir(home.path()).rmdir("Bureau"));
  // With Bureau removed, the path falls back to the home folder itself.
  EXPECT_EQ(desktop.expandedFilePath(), home.path());
}

TEST(FileProfileTest, EverySettingCountsForEqualityAndCopies) {
  test::expectEveryStoredSettingCounts(FileProfile(kFull));
}

TEST(FileProfileTest, DefaultsAskForTheLocationStartingOnTheDesktop) {
  auto defaults = std::static_pointer_cast<FileProfile>(FileProfile::defaultProfile());
  EXPECT_TRUE(defaults->promptForSaveLocation());
  EXPECT_FALSE(defaults->isEmbed());
  EXPECT_EQ(defaults->filePath(), "~/Desktop");
  // The defaults leave the image embed code null, not just empty.
  EXPECT_TRUE(defaults->imageEmbedCode().isNull());
}

}  // namespace
}  // namespace vesk
