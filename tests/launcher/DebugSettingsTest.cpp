/*
 * Tests the debug menu that DebugSettings builds over a temporary defaults file: the item order,
 * that building only reads stored keys, that check marks follow boolForKey, and that triggering
 * items writes keys, log category bits and the splash callback. The fixture gives each test its
 * own home, defaults, settings and an empty QMenu. setupDebugMenu must run before any item can be
 * looked up.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "log/HVLog.h"
#include "platform/UserDefaults.h"
#include "launcher/DebugSettings.h"
#include "support/TempHome.h"

namespace vesk {
namespace {

// Searches every QAction child at any depth, so items such as Verbose, which are not among
// menu.actions(), are found too. Returns null when no title matches.
QAction *itemTitled(QMenu &menu, const QString &title) {
  for (QAction *action : menu.findChildren<QAction *>()) {
    if (action->text() == title) {
      return action;
    }
  }
  return nullptr;
}

class DebugSettingsTest : public ::testing::Test {
 protected:
  test::TempHome home;
  UserDefaults defaults{home.file("prefs.plist")};
  DebugSettings settings{defaults};
  QMenu menu;
};

TEST_F(DebugSettingsTest, BuildsTheMenuInOrderWithoutWritingDefaults) {
  settings.setupDebugMenu(&menu);
  EXPECT_EQ(settings.numDebugItems(), 7);
  QStringList titles;
  // Separators are recorded as "-" so their places in the order are checked as well.
  for (QAction *action : menu.actions()) {
    titles << (action->isSeparator() ? "-" : action->text());
  }
  EXPECT_EQ(titles, (QStringList{"Release Notes", "-", "Show Splash Screen", "Use Status Menu Launcher",
                                 "-", "Enable Logs", "AutoExpose"}));
  // An invalid persistent object shows that building the menu stored none of these keys.
  for (const char *key : {"SkipSplashScreen", "UseStatusMenuLauncher", "LogEnabled-Verbose",
                          "LogEnabled-Bin", "LogEnabled-UI", "AutoExpose"}) {
    EXPECT_FALSE(defaults.persistentObjectForKey(key).isValid()) << key;
  }
  // Unwritten keys start unchecked; "Show Splash Screen" is checked when not skipping.
  EXPECT_FALSE(itemTitled(menu, "Verbose")->isChecked());
  EXPECT_FALSE(itemTitled(menu, "AutoExpose")->isChecked());
  EXPECT_TRUE(itemTitled(menu, "Show Splash Screen")->isChecked());
  EXPECT_EQ(itemTitled(menu, "Verbose")->data().toInt(), 15000 + 3);
}

TEST_F(DebugSettingsTest, ChecksFollowStoredValues) {
  defaults.setBool(true, "SkipSplashScreen");
  defaults.setBool(true, "LogEnabled-Bin");
  settings.setupDebugMenu(&menu);
  EXPECT_FALSE(itemTitled(menu, "Show Splash Screen")->isChecked());
  EXPECT_TRUE(itemTitled(menu, "Bin")->isChecked());
  EXPECT_FALSE(itemTitled(menu, "User Interface")->isChecked());
}

TEST_F(DebugSettingsTest, StoredValuesAreReadAsBoolForKeyReadsThem) {
  // Whatever a hand-edited file holds, the check mark shows what boolForKey answers.
  const QVariant values[] = {QString("abc"), QString("YES"), QString("no"), QString("0"), QString(" 2 "),
                             QString("true"), 0.5, 0, QVariantList{1}, QByteArray("1")};
  // A new DebugSettings and menu for each value makes every check mark come from a build that saw
  // that value. The expectation is boolForKey's own answer, not a fixed table.
  for (const QVariant &value : values) {
    defaults.setObject(value, "UseStatusMenuLauncher");
    QMenu freshMenu;
    DebugSettings fresh{defaults};
    fresh.setupDebugMenu(&freshMenu);
    EXPECT_EQ(itemTitled(freshMenu, "Use Status Menu Launcher")->isChecked(),
              defaults.boolForKey("UseStatusMenuLauncher"))
        << value.toString().toStdString();
  }
}

TEST_F(DebugSettingsTest, LogItemsToggleTheirKeyAndCategoryBit) {
  const std::tuple<const char *, const char *, std::uint32_t> items[] = {
      {"Verbose", "LogEnabled-Verbose", LogCategory::Verbose},
      {"Bin", "LogEnabled-Bin", LogCategory::Bin},
      {"User Interface", "LogEnabled-UI", LogCategory::UI},
  };
  settings.setupDebugMenu(&menu);
  for (const auto &[title, key, bit] : items) {
    // Cleared before each item so the flags afterwards hold that item's bit alone. The second
    // trigger must clear both the key and the bit.
    gLogFlags = 0;
    QAction *item = itemTitled(menu, title);
    item->trigger();
    EXPECT_TRUE(item->isChecked()) << title;
    EXPECT_TRUE(defaults.boolForKey(key)) << title;
    EXPECT_EQ(gLogFlags.load(), bit) << title;
    item->trigger();
    EXPECT_FALSE(defaults.boolForKey(key)) << title;
    EXPECT_EQ(gLogFlags.load(), 0u) << title;
  }
}

TEST_F(DebugSettingsTest, SplashItemTellsTheLauncher) {
  std::vector<bool> told;
  settings.setSkipSplashScreenHandler([&](bool skip) { told.push_back(skip); });
  settings.setupDebugMenu(&menu);
  EXPECT_TRUE(told.empty());   // building the menu only reads
  itemTitled(menu, "Show Splash Screen")->trigger();
  EXPECT_EQ(told, std::vector<bool>{true});
  EXPECT_TRUE(defaults.boolForKey("SkipSplashScreen"));
  EXPECT_FALSE(itemTitled(menu, "Show Splash Screen")->isChecked());
}

TEST_F(DebugSettingsTest, ReleaseNotesAreDisabledWithoutTheResource) {
  settings.setupDebugMenu(&menu);
  // Without a release-notes resource in the temporary home, validateMenuItem disables Release
  // Notes while other items stay enabled.
  EXPECT_FALSE(settings.validateMenuItem(itemTitled(menu, "Release Notes")));
  EXPECT_TRUE(settings.validateMenuItem(itemTitled(menu, "AutoExpose")));
}

TEST(DebugSettingsActions, UnplacedSwitchesKeepTheirStartValuesWhileInitialising) {
  QVariant value;
  // With true as the second argument, the switch keeps and returns its current value: false for
  // ScaleInsteadOfScroll, true for animateFilmStrips. With false it flips, so two calls give true,
  // then false.
  EXPECT_FALSE(DebugSettings::toggleScaleOrScroll(value, true));
  EXPECT_FALSE(ScaleInsteadOfScroll);
  EXPECT_TRUE(DebugSettings::toggleAnimateFilmStrips(value, true));
  EXPECT_TRUE(animateFilmStrips);
  EXPECT_TRUE(DebugSettings::toggleScaleOrScroll(value, false));
  EXPECT_FALSE(DebugSettings::toggleScaleOrScroll(value, false));
}

}  // namespace
}  // namespace vesk
