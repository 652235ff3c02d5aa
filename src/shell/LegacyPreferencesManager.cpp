/*
 * Brings stored settings to profile-config version 2 and button-config version 1 at start. The
 * entry point reads the stored version and loads the profiles. For an older store, it either
 * migrates a 2.0 store or resets the share buttons to the defaults, then stamps both versions and
 * synchronizes. A 2.0 migration processes the old profiles first, because the map it returns, from
 * old profile id to new GUID, drives both the history rewrite and the button rewrite. History
 * items are written as new .info2 files beside their .info files, and the .info files are left in
 * place.
 */
#include "shell/LegacyPreferencesManager.h"

#include <QDir>
#include <QFileInfo>

#include "history/BinFileHelper.h"
#include "history/BinUpgradeProgressController.h"
#include "log/HVLog.h"
#include "platform/KeyedArchive.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "sharing/ButtonConfigManager.h"
#include "sharing/ProfileManager.h"

namespace vesk {

LegacyPreferencesManager::LegacyPreferencesManager(ProfileManager &profileManager,
                                                   UserDefaults &defaults,
                                                   ButtonConfigManager &buttons)
    : mProfileManager(profileManager), mDefaults(defaults), mButtons(buttons) {}

void LegacyPreferencesManager::upgradeVeskToLatestSettings() {
  const qint64 version = mDefaults.integerForKey(OvlUDProfileConfigVersion);
  // Profiles are read before any branch, so they are loaded even when a newer store is left alone,
  // and the upgrades below can look them up.
  mProfileManager.readPreferences();
  if (version > 2) {
    // Settings of a newer Vesk: its buttons and versions are its own business.
    HVLogWithPrefix(LogCategory::Pref, "Settings version %lld is newer than this Vesk; left as found",
                    static_cast<long long>(version));
    return;
  }
  // Version 2 needs no work but is still re-stamped. Version 1 with both version keys present is
  // migrated. Any other older store only gets the default buttons.
  if (version != 2) {
    const bool hasButtonVersion = mDefaults.objectForKey(OvlUDButtonConfigVersion).isValid();
    const bool hasProfileVersion = mDefaults.objectForKey(OvlUDProfileConfigVersion).isValid();
    if (hasButtonVersion && hasProfileVersion && version == 1) {
      upgradeFrom20To22();
    } else {
      mButtons.setButtons(ButtonConfigManager::defaultButtons(mProfileManager));
    }
  }
  // Stamped after every upgrade path, so the next start takes the version 2 path and does nothing.
  mDefaults.setInteger(2, OvlUDProfileConfigVersion);
  mDefaults.setInteger(1, OvlUDButtonConfigVersion);
  mDefaults.synchronize();
}

void LegacyPreferencesManager::upgradeFrom20To22() {
  HVLogWithPrefix(LogCategory::Pref, "Upgrading profiles, buttons and history from 2.0");
  // The progress window stays up for the whole migration and goes when this scope ends.
  BinUpgradeProgressController progress;
  progress.showWindow();
  const ProfileMap profileMap =
      mProfileManager.processOldProfilesInPreferences(mDefaults.arrayForKey(OvlUDProfileConfig));
  scanAndUpgradeHistory(profileMap);
  upgrade20Buttons(profileMap);
  // The old keys are removed only after history and buttons have been rebuilt from them. The
  // button version key is written again by the caller.
  mDefaults.removeObjectForKey(OvlUDProfileConfig);
  mDefaults.removeObjectForKey(OvlUDButtonConfig);
  mDefaults.removeObjectForKey(OvlUDButtonConfigVersion);
}

void LegacyPreferencesManager::scanAndUpgradeHistory(const ProfileMap &profileMap) {
  // Info files that cannot be read are skipped. Items that need no upgrade produce no file.
  for (const QString &path : BinFileHelper::binFilePathsOfType(QStringLiteral("info"))) {
    const auto item = BinFileHelper::infoDictionaryFromInfoFilePath(path);
    if (!item) {
      continue;
    }
    if (const auto upgraded = upgrade20HistoryItem(*item, profileMap)) {
      const QFileInfo info(path);
      // "x/abc.info" gives "x/abc.info2" in the same folder.
      const QString target = info.dir().filePath(info.completeBaseName() + ".info2");
      if (auto written = BinFileHelper::writeInfoDictionary(*upgraded, target); !written) {
        HVLogWithPrefix(LogCategory::Pref | LogCategory::Error, "History item not upgraded: %s",
                        qPrintable(written.error().text));
      }
    }
  }
}

std::optional<QVariantMap> LegacyPreferencesManager::upgrade20HistoryItem(
    const QVariantMap &item, const ProfileMap &profileMap) const {
  const QVariant version = item.value("version");
  // Only items whose version is the number 1 are upgraded. A missing or non-numeric version
  // returns nothing.
  if (!PropertyList::isNumber(version) || version.toLongLong() != 1) {
    return std::nullopt;
  }
  QVariantMap upgraded = item;
  const QString guid = profileMap.value(item.value("profileID").toString());
  const auto profile = guid.isEmpty() ? nullptr : mProfileManager.profileForGUID(guid);
  // With a live profile, the item gets its GUID and the profile as a dictionary. Otherwise its
  // sharing fields are stripped, so it reads as a capture that was never shared.
  if (profile) {
    upgraded.insert("profileGUID", guid);
    upgraded.insert("profile", ProfileManager::dictionaryFromProfile(*profile));
  } else {
    for (const char *key : {"isOnline", "profileInfo", "sharedURL", "shareLocation"}) {
      upgraded.remove(key);
    }
  }
  upgraded.remove("profileID");
  upgraded.insert("version", 2);
  return upgraded;
}

void LegacyPreferencesManager::upgrade20Buttons(const ProfileMap &profileMap) {
  // Older versions archived the list under the archiver's default root key.
  const QByteArray data = mDefaults.dataForKey(OvlUDButtonConfig);
  // Tried first under the current root key, then under "root". Anything that is not a list after
  // both tries falls back to the defaults.
  auto archived = KeyedArchive::fromData(data, ButtonConfigManager::kButtonConfiguration);
  if (!archived || !archived->isValid()) {
    archived = KeyedArchive::fromData(data, "root");
  }
  if (!archived || archived->typeId() != QMetaType::QVariantList) {
    // A missing or unreadable old list would leave no share buttons at all.
    HVLogWithPrefix(LogCategory::Pref, "Old share buttons missing or unreadable; using the defaults");
    mButtons.setButtons(ButtonConfigManager::defaultButtons(mProfileManager));
    return;
  }
  QList<ButtonModel> buttons;
  for (const QVariant &entry : archived->toList()) {
    // Entries that cannot be decoded are dropped and the remaining buttons are kept.
    std::optional<ButtonModel> button = ButtonModel::decode(entry);
    if (!button) {
      continue;
    }
    if (const auto id = button->legacyProfileId()) {
      // The old id is turned into decimal text to match the map's keys. An id with no mapped GUID
      // leaves the button's profile unchanged.
      if (const QString guid = profileMap.value(QString::number(*id)); !guid.isEmpty()) {
        button->setProfileGuid(guid);
      }
    }
    buttons.append(*button);
  }
  mButtons.setButtons(buttons);
}

}  // namespace vesk
