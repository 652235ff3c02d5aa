#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "core/DefaultsKeys.h"

namespace vesk {

class ButtonConfigManager;
class ProfileManager;
class UserDefaults;

// Brings the stored settings of older versions to the current forms, once, at start-up: profiles
// kept in the user defaults become profile files, share buttons are re-pointed from numeric
// profile ids to GUIDs and old history metadata gets a current file. A first installation gets the
// default share buttons. On a current installation it only reads the profiles; settings of a
// newer version are left as found.
class LegacyPreferencesManager {
 public:
  // Old profile id (as text) -> GUID of the profile made from it.
  using ProfileMap = QMap<QString, QString>;

  LegacyPreferencesManager(ProfileManager &profileManager, UserDefaults &defaults,
                           ButtonConfigManager &buttons);

  void upgradeVeskToLatestSettings();
  void upgradeFrom20To22();
  // Every history item with old metadata ("<number>.info", version 1) gets a current
  // "<number>.info2" beside it; the old file stays.
  void scanAndUpgradeHistory(const ProfileMap &profileMap);
  // A missing or unreadable old list gives the default buttons; an empty one stays empty.
  void upgrade20Buttons(const ProfileMap &profileMap);
  // The current form of a version-1 history dictionary; none for any other version.
  std::optional<QVariantMap> upgrade20HistoryItem(const QVariantMap &item,
                                                  const ProfileMap &profileMap) const;

 private:
  ProfileManager &mProfileManager;
  UserDefaults &mDefaults;
  ButtonConfigManager &mButtons;
};

}  // namespace vesk
