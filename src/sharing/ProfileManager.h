#pragma once

#include "sharing/Profile.h"
#include "sharing/RegistryError.h"
#include "sharing/SettingsFileError.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <expected>
#include <memory>
#include <mutex>
#include <vector>

namespace vesk {

class ProfileLoader;

// The profile store: every profile the share buttons point to, registered under a GUID and kept as
// one XML property list per GUID ("<GUID>.plist", 0600) in the Profiles folder (0700). Every change
// of any registered profile rewrites the files atomically.
//
// Thread-safe: share threads change profiles (and so trigger writes) while the GUI thread reads.
class ProfileManager {
 public:
  // The loader must outlive the store.
  explicit ProfileManager(const ProfileLoader &loader);
  ~ProfileManager();
  ProfileManager(const ProfileManager &) = delete;
  ProfileManager &operator=(const ProfileManager &) = delete;

  // The registry of profile classes the store builds profiles with.
  const ProfileLoader &loader() const { return mLoader; }

  // nullptr when no profile is registered under the GUID.
  Profile::Ptr profileForGUID(const QString &guid) const;
  // The GUID of the first registered profile equal to `profile` (GUID order); empty when none.
  QString guidForProfile(const Profile &profile) const;
  // Registered GUIDs in their iteration order.
  QStringList guids() const;

  // Empty for a null profile; the GUID of an equal registered profile when there is one (the given
  // object is then not stored); otherwise a new GUID under which the profile is stored, after which
  // the profile files are written.
  QString registerShareProfile(const Profile::Ptr &profile);

  // Old profile dictionaries (each with "serializationKey" and "key") from a legacy preferences
  // file: registers each that the loader can build; returns old "key" -> new GUID.
  QMap<QString, QString> processOldProfilesInPreferences(const QVariantList &oldProfiles);

  // The profile's settings plus "serializationKey" and "version" = 1 (the snapshot a capture keeps).
  static QVariantMap dictionaryFromProfile(const Profile &profile);
  // A profile built from a dictionary by its "serializationKey", with this store as its update
  // handler; the registered profile equal to it when there is one. An error for an absent key or
  // one no registered profile class has.
  std::expected<Profile::Ptr, RegistryError> profileFromDictionary(const QVariantMap &dictionary);
  // The profile a delete of `capture` at its destination uses: its button's, else, when the button
  // is gone, the one built from the snapshot its record keeps; nullptr when it has neither.
  std::expected<Profile::Ptr, RegistryError> profileForCapture(const CaptureInfo &capture);

  // Writes one file per registered GUID, except where the file this store last wrote is there
  // with the same contents (each registration or change would otherwise rewrite every profile).
  // Files of other GUIDs are left alone.
  std::expected<void, SettingsFileError> writeProfileFiles();
  std::expected<void, SettingsFileError> persistPreferences() { return writeProfileFiles(); }
  // Loads every profile file of the folder into the map (keeps what is already registered).
  // Unreadable files are kept aside as "<name>.corrupt"; files of classes this build does not have
  // are left untouched and skipped.
  void readProfileFiles();
  // Empties the map, then readProfileFiles().
  void readPreferences();

  // 36 upper-case hexadecimal characters in groups 8-4-4-4-12.
  static QString makeGUID();
  // True for text in the form makeGUID() produces (either case), the only form a file name may take.
  static bool isGUID(const QString &text);
  // "<Application Support>/Holvane/Vesk/Profiles", created 0700 when missing.
  static QString pathToProfileFolder();
  // Creates each missing component of `path` (0700); false after logging when one is a file or
  // cannot be created.
  static bool makeFoldersForPath(const QString &path);

 private:
  class UpdateRelay;
  void handleUpdatedProfile(Profile &profile);
  std::vector<std::pair<QString, Profile::Ptr>> snapshot() const;
  Profile::Ptr findEqualLocked(const Profile &profile, QString *guid) const;

  const ProfileLoader &mLoader;
  std::shared_ptr<UpdateRelay> mRelay;
  mutable std::mutex mMutex;                  // guards mProfiles
  std::mutex mWriteMutex;                     // one writer of the files at a time
  QHash<QString, QByteArray> mWritten;        // guarded by mWriteMutex: GUID -> bytes last written
  QMap<QString, Profile::Ptr> mProfiles;      // GUID -> profile
};

}  // namespace vesk
