/*
 * Tests Paths, which derives the program's folders from the XDG base-directory variables. The
 * variables are read at each call. A relative or unset value falls back to the defaults under the
 * home folder, and a trailing slash is dropped. ensurePrivateDir creates missing folders as mode
 * 0700, leaves existing parents alone, tightens an existing leaf, and reports paths it cannot
 * create. The desktop folder comes from user-dirs.dirs in the config folder; the save folder falls
 * back to Pictures and then to the home folder. Each test runs inside a TempHome.
 */
#include "platform/Paths.h"

#include "support/TableRows.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace vesk;

namespace {

// Returns only the permission bits. It gives 0 when stat fails, so a missing folder fails the 0700
// checks instead of matching them.
unsigned modeOf(const QString &path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
    return 0;
  }
  return info.st_mode & 0777;
}

struct PathCase {
  const char *name;
  std::function<QString()> path;
  const char *withXdg;      // below the temporary home, XDG variables set
  const char *withoutXdg;   // below the temporary home, XDG variables unset
};

// applicationSupportDir and cachesDir are bare base folders, while the other entries add the
// program's own subfolder. The "with XDG" column shows where TempHome points each variable, for
// example the config folder at home/config.
const PathCase kPathCases[] = {
    {"preferences", Paths::preferencesDir, "/config/vesk", "/.config/vesk"},
    {"preferences file", Paths::preferencesFile, "/config/vesk/com.holVane.vesk.plist",
     "/.config/vesk/com.holVane.vesk.plist"},
    {"application support", Paths::applicationSupportDir, "/data", "/.local/share"},
    {"logs", Paths::logsDir, "/state/vesk/logs", "/.local/state/vesk/logs"},
    {"caches", Paths::cachesDir, "/cache", "/.cache"},
    {"temporary", Paths::temporaryDir, "/cache/vesk/tmp", "/.cache/vesk/tmp"},
    {"autostart", Paths::autostartDir, "/config/autostart", "/.config/autostart"},
    {"profiles", Paths::profilesDir, "/data/Holvane/Vesk/Profiles", "/.local/share/Holvane/Vesk/Profiles"},
};

TEST(Paths, FoldersFollowTheXdgVariables) {
  test::TempHome home;
  for (const PathCase &c : kPathCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.path(), home.path() + c.withXdg);
  }
  EXPECT_EQ(Paths::systemPreferencesDir(), "/etc/vesk");
}

// Per the XDG base-directory rule, a relative value counts as unset, so both passes expect the
// same home defaults.
TEST(Paths, UnsetOrRelativeXdgVariablesFallBackToTheHomeDefaults) {
  test::TempHome home;
  for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
    qunsetenv(variable);
  }
  for (const PathCase &c : kPathCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.path(), home.path() + c.withoutXdg);
  }
  for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
    qputenv(variable, "relative/path");
  }
  for (const PathCase &c : kPathCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.path(), home.path() + c.withoutXdg);
  }
}

TEST(Paths, VariablesAreReadAtTheMomentOfTheCall) {
  test::TempHome home;
  qputenv("XDG_STATE_HOME", "/srv/state-one");
  EXPECT_EQ(Paths::logsDir(), "/srv/state-one/vesk/logs");
  // The trailing slash is dropped, with no double slash before "vesk".
  qputenv("XDG_STATE_HOME", "/srv/state-two/");
  EXPECT_EQ(Paths::logsDir(), "/srv/state-two/vesk/logs");
}

TEST(Paths, EnsurePrivateDirCreatesEveryMissingFolderPrivately) {
  test::TempHome home;
  const QString existing = home.file("shared");
  ASSERT_TRUE(QDir().mkpath(existing));
  ASSERT_EQ(::chmod(QFile::encodeName(existing).constData(), 0755), 0);

  const QString leaf = existing + "/a/b";
  ASSERT_TRUE(Paths::ensurePrivateDir(leaf));
  // Only folders the call creates get mode 0700; a parent that already existed keeps its 0755.
  EXPECT_EQ(modeOf(existing), 0755u);   // an existing parent is left alone
  EXPECT_EQ(modeOf(existing + "/a"), 0700u);
  EXPECT_EQ(modeOf(leaf), 0700u);

  ASSERT_EQ(::chmod(QFile::encodeName(leaf).constData(), 0777), 0);
  // The leaf already exists, yet the call still resets its mode rather than treating existence as
  // success.
  ASSERT_TRUE(Paths::ensurePrivateDir(leaf));   // existing leaf: made private again
  EXPECT_EQ(modeOf(leaf), 0700u);
}

TEST(Paths, EnsurePrivateDirReportsWhatItCannotCreate) {
  test::TempHome home;
  QFile file(home.file("plain-file"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // The three paths fail for different reasons: the path is a regular file, it lies under a
  // regular file, or it is relative.
  const QString cases[] = {home.file("plain-file"), home.file("plain-file/below"), "relative/folder"};
  test::forEachRow(cases, [&](const QString &path) {
    auto made = Paths::ensurePrivateDir(path);
    ASSERT_FALSE(made);
    EXPECT_FALSE(made.error().isEmpty());
  });
}

TEST(Paths, TemporaryDirIsCreatedPrivately) {
  test::TempHome home;
  auto dir = Paths::ensureTemporaryDir();
  ASSERT_TRUE(dir) << qPrintable(dir.error());
  EXPECT_EQ(*dir, home.path() + "/cache/vesk/tmp");
  EXPECT_EQ(modeOf(*dir), 0700u);
  // The intermediate vesk folder is created private as well as the tmp leaf.
  EXPECT_EQ(modeOf(home.path() + "/cache/vesk"), 0700u);
}

}  // namespace

// The "Desktop" a capture is saved to: the folder xdg-user-dirs names, whatever its name, and the
// Pictures or home folder where there is none (a localised or minimal desktop).
TEST(Paths, DesktopSaveFolderFollowsTheUserDirsAndFallsBackToPicturesThenHome) {
  // The expected values below mean desktopDir returns the named folder even when it does not
  // exist, while desktopSaveDir only picks folders that exist. A relative value resolves against
  // the home folder. "$HOME/" gives the home itself, and an empty suffix cleans to the home path.
  // With no file and no folders, neither Desktop nor the default Pictures folder exists, so the
  // save folder is the home.
  test::TempHome home;
  struct Case {
    const char *what;
    const char *userDirs;  // user-dirs.dirs, or nullptr for none
    QStringList made;      // folders that exist below the home
    const char *desktop;   // desktopDir() below the home
    const char *saveTo;    // desktopSaveDir() below the home ("" for the home itself)
  };
  const Case cases[] = {
      {"no file, no folders", nullptr, {}, "/Desktop", ""},
      {"no file, ~/Desktop", nullptr, {"Desktop"}, "/Desktop", "/Desktop"},
      {"localised", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", {"Schreibtisch", "Desktop"},
       "/Schreibtisch", "/Schreibtisch"},
      {"named but missing, Pictures",
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Images\"\n",
       {"Images"}, "/Bureau", "/Images"},
      {"relative value", "XDG_DESKTOP_DIR=\"Tisch/\"\n", {"Tisch"}, "/Tisch", "/Tisch"},
      {"desktop is the home", "XDG_DESKTOP_DIR=\"$HOME/\"\n", {}, "", ""},
  };
  test::forEachRow(cases, [&](const Case &c) {
    SCOPED_TRACE(c.what);
    // Each row starts from an empty home, so folders and files from earlier rows cannot change its
    // result.
    QDir(home.path()).removeRecursively();
    // user-dirs.dirs is read from the config folder, here home/config, which has to exist before
    // the file can be written.
    ASSERT_TRUE(QDir().mkpath(home.file("config")));
    for (const QString &folder : c.made) ASSERT_TRUE(QDir(home.path()).mkpath(folder));
    if (c.userDirs) {
      // The file closes at the end of this block, so its contents are flushed before Paths reads
      // them.
      QFile file(home.file("config/user-dirs.dirs"));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.userDirs);
    }
    EXPECT_EQ(Paths::desktopDir(), QDir::cleanPath(home.path() + c.desktop));
    EXPECT_EQ(Paths::desktopSaveDir(), QDir::cleanPath(home.path() + c.saveTo));
  });
}
