/*
 * Checks the settings upgrade over a temporary home's defaults, profiles and buttons. A first
 * install, or a version-one start without a usable button list, gets the three default buttons and
 * the current version keys. Version-one profiles, buttons and history items move to GUIDs, and
 * newer settings are left as found. Each test fills the fixture's defaults and files, then calls
 * upgrade() once. It reads the result back from the button manager, the version keys and the files
 * written.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "destinations/BuiltinDestinations.h"
#include "history/BinPaths.h"
#include "platform/KeyedArchive.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "sharing/ButtonConfigManager.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"
#include "sharing/ShareHandlerRegistry.h"
#include "shell/LegacyPreferencesManager.h"
#include "support/TempHome.h"

namespace vesk {
namespace {

class LegacyPreferencesTest : public ::testing::Test {
 protected:
  // Registers the built-in destinations with the loader and the handler registry before any test
  // body runs. A failure is reported without stopping the test.
  LegacyPreferencesTest() { EXPECT_TRUE(registerBuiltinDestinations(loader, handlers)); }

  // Builds a new manager on each call, over the fixture's members, so whatever one run leaves for
  // the next lives only in profiles, defaults and buttons.
  void upgrade() { LegacyPreferencesManager(profiles, defaults, buttons).upgradeVeskToLatestSettings(); }

  // The buttons' profile GUIDs in order. A button whose old profile is gone gives an empty string
  // here.
  QStringList buttonGuids() const {
    QStringList guids;
    for (const ButtonModel &b : buttons.buttons()) guids << b.profileGuid();
    return guids;
  }

  // An old share button pointing at a numeric profile id.
  static QVariant oldButton(const QString &name, qint64 profileId) {
    // Written in the keyed-archive shape, with its class name and class chain, so
    // KeyedArchive::toData can store it as an element of the old button list.
    return QVariant::fromValue(ArchivedObject{"ButtonModel", {"ButtonModel", "NSObject"},
                                              {{"name", name}, {"iconPath", "bSave"},
                                               {"profileId", profileId}}});
  }

  // A history item of version 2.0 in the history folder: its old metadata file.
  QString oldHistoryItem() const {
    // Old numbered layout. The upgrade writes its result as 00000001.info2 beside this file.
    const QString folder = BinPaths::binRootPath() + "/00000001";
    EXPECT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/00000001.info";
    // profileID 7 matches the old profile key "7" stored in
    // VersionOneWithButtonsMovesProfilesButtonsAndHistory. That lets the upgraded item's GUID be
    // compared with the first button's.
    EXPECT_TRUE(PropertyList::writeFile(path, QVariantMap{{"version", 1}, {"profileID", 7}, {"title", "t"}},
                                        PlistFormat::Binary));
    return path;
  }

  // Declared first so the defaults file lies in the temporary home. Members start in declaration
  // order, and profiles needs loader built before it.
  test::TempHome home;
  UserDefaults defaults{home.file("prefs.plist")};
  ProfileLoader loader;
  ShareHandlerRegistry handlers;
  ProfileManager profiles{loader};
  ButtonConfigManager buttons;
};

TEST_F(LegacyPreferencesTest, FirstInstallationGetsTheDefaultButtonsAndTheVersions) {
  upgrade();
  ASSERT_EQ(buttons.buttons().size(), 3);
  for (const QString &guid : buttonGuids()) {
    EXPECT_TRUE(QFile::exists(QDir(ProfileManager::pathToProfileFolder()).filePath(guid + ".plist")))
        << guid.toStdString();
  }
  EXPECT_EQ(defaults.integerForKey(OvlUDProfileConfigVersion), 2);
  EXPECT_EQ(defaults.integerForKey(OvlUDButtonConfigVersion), 1);

  // A second start changes nothing.
  const QStringList first = buttonGuids();
  // A separate button manager shows that the second upgrade adds no buttons of its own.
  // readPreferences then loads the ones saved by the first run, with the same GUIDs in the same
  // order.
  ButtonConfigManager again;
  LegacyPreferencesManager(profiles, defaults, again).upgradeVeskToLatestSettings();
  EXPECT_TRUE(again.buttons().isEmpty());   // left to readPreferences, which reads the file
  again.readPreferences(profiles);
  QStringList reread;
  for (const ButtonModel &b : again.buttons()) reread << b.profileGuid();
  EXPECT_EQ(reread, first);
}

TEST_F(LegacyPreferencesTest, VersionOneWithoutButtonVersionGetsTheDefaultButtons) {
  defaults.setInteger(1, OvlUDProfileConfigVersion);
  const QString oldInfo = oldHistoryItem();
  upgrade();
  EXPECT_EQ(buttons.buttons().size(), 3);
  // With no button config version, the default buttons replace the old list and the history is not
  // upgraded.
  EXPECT_FALSE(QFile::exists(QFileInfo(oldInfo).dir().filePath("00000001.info2")));   // no history upgrade
}

TEST_F(LegacyPreferencesTest, VersionOneWithButtonsMovesProfilesButtonsAndHistory) {
  defaults.setInteger(1, OvlUDProfileConfigVersion);
  defaults.setInteger(1, OvlUDButtonConfigVersion);
  // One old file profile with key "7", the id the first old button and the old history item point
  // at.
  defaults.setObject(QVariantList{QVariantMap{{"serializationKey", "fpProfile"},
                                              {"key", "7"},
                                              {"profileName", "Desktop"},
                                              {"filePath", home.path()}}},
                     OvlUDProfileConfig);
  // "Desktop" points at id 7, which exists; "Gone" points at id 9, which has no profile. Both
  // buttons survive, the second with an empty GUID.
  const auto archive = KeyedArchive::toData(QVariantList{oldButton("Desktop", 7), oldButton("Gone", 9)},
                                            PlistFormat::Binary, "root");
  ASSERT_TRUE(archive.has_value());
  defaults.setObject(*archive, OvlUDButtonConfig);

  const QString oldInfo = oldHistoryItem();

  upgrade();

  ASSERT_EQ(buttons.buttons().size(), 2);
  const QString guid = buttons.buttons().at(0).profileGuid();
  ASSERT_TRUE(ProfileManager::isGUID(guid));
  EXPECT_NE(profiles.profileForGUID(guid), nullptr);
  EXPECT_TRUE(buttons.buttons().at(1).profileGuid().isEmpty());   // its old profile is gone
  // Both old lists are removed from the defaults once moved.
  EXPECT_FALSE(defaults.objectForKey(OvlUDProfileConfig).isValid());
  EXPECT_FALSE(defaults.objectForKey(OvlUDButtonConfig).isValid());
  EXPECT_EQ(defaults.integerForKey(OvlUDButtonConfigVersion), 1);

  const auto upgraded = PropertyList::readFile(QFileInfo(oldInfo).dir().filePath("00000001.info2"));
  ASSERT_TRUE(upgraded.has_value());
  const QVariantMap item = upgraded->toMap();
  EXPECT_EQ(item.value("version").toInt(), 2);
  EXPECT_EQ(item.value("profileGUID").toString(), guid);
  EXPECT_EQ(item.value("profile").toMap().value("serializationKey").toString(), "fpProfile");
  EXPECT_FALSE(item.contains("profileID"));
  EXPECT_TRUE(QFile::exists(oldInfo));   // the old file stays
}

TEST_F(LegacyPreferencesTest, VersionOneButtonListMissingUnreadableOrEmpty) {
  // A missing or unreadable old list gets the default buttons; an empty one stays empty.
  const auto empty = KeyedArchive::toData(QVariantList{}, PlistFormat::Binary, "root");
  ASSERT_TRUE(empty.has_value());
  const struct {
    const char *name;
    std::optional<QByteArray> stored;
    qsizetype expected;
  } cases[] = {{"missing", std::nullopt, 3}, {"unreadable", QByteArray("not an archive"), 3},
               {"empty", *empty, 0}};
  // Each pass resets the version keys, removes the stored list and clears the buttons, so every
  // case starts at version one whatever the last pass wrote.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    defaults.setInteger(1, OvlUDProfileConfigVersion);
    defaults.setInteger(1, OvlUDButtonConfigVersion);
    defaults.removeObjectForKey(OvlUDButtonConfig);
    if (c.stored) defaults.setObject(*c.stored, OvlUDButtonConfig);
    buttons.setButtons({});
    upgrade();
    EXPECT_EQ(buttons.buttons().size(), c.expected);
    EXPECT_EQ(defaults.integerForKey(OvlUDProfileConfigVersion), 2);
    EXPECT_EQ(defaults.integerForKey(OvlUDButtonConfigVersion), 1);
  }
}

TEST_F(LegacyPreferencesTest, NewerSettingsVersionIsLeftAsFound) {
  // A newer Vesk ran here: its buttons and version keys stay.
  buttons.installDefaultButtons(profiles);
  // Keeping only the first default button makes the count of 1 after readPreferences show the
  // stored list was read, not replaced by the three defaults.
  buttons.setButtons({buttons.buttons().first()});
  defaults.setInteger(3, OvlUDProfileConfigVersion);
  defaults.setInteger(2, OvlUDButtonConfigVersion);
  ButtonConfigManager fresh;
  LegacyPreferencesManager(profiles, defaults, fresh).upgradeVeskToLatestSettings();
  EXPECT_TRUE(fresh.buttons().isEmpty());   // nothing replaced them
  fresh.readPreferences(profiles);
  EXPECT_EQ(fresh.buttons().size(), 1);
  EXPECT_EQ(defaults.integerForKey(OvlUDProfileConfigVersion), 3);
  EXPECT_EQ(defaults.integerForKey(OvlUDButtonConfigVersion), 2);
}

TEST_F(LegacyPreferencesTest, HistoryItemUpgradeTable) {
  LegacyPreferencesManager manager(profiles, defaults, buttons);
  const QVariantMap shared{{"version", 1},          {"profileID", 3},       {"isOnline", true},
                           {"profileInfo", QVariantMap{{"id", "x"}}}, {"sharedURL", "http://a"},
                           {"shareLocation", "Web"}, {"title", "kept"}};
  // Not version 1: nothing is written.
  EXPECT_FALSE(manager.upgrade20HistoryItem(QVariantMap{{"version", 2}}, {}).has_value());
  // The string "1" is not taken as version 1, and neither is a map with no version.
  EXPECT_FALSE(manager.upgrade20HistoryItem(QVariantMap{{"version", "1"}}, {}).has_value());
  EXPECT_FALSE(manager.upgrade20HistoryItem(QVariantMap{}, {}).has_value());
  // A profile id that is not in the map: a never-shared item.
  const auto orphan = manager.upgrade20HistoryItem(shared, {{"4", "SOME-GUID"}});
  ASSERT_TRUE(orphan.has_value());
  for (const char *key : {"isOnline", "profileInfo", "sharedURL", "shareLocation", "profileID"}) {
    EXPECT_FALSE(orphan->contains(key)) << key;
  }
  EXPECT_EQ(orphan->value("title").toString(), "kept");
  EXPECT_EQ(orphan->value("version").toInt(), 2);
}

}  // namespace
}  // namespace vesk
