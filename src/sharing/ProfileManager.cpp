/*
 * Holds the registered share profiles by GUID and mirrors each one into its own XML property-list
 * file in the profile folder. Profiles register by value equality, so an equal profile never gets
 * a second GUID. Registering writes the files, and a setting change in any profile carrying the
 * relay reaches persistPreferences. mMutex guards the GUID table. mWriteMutex serialises write
 * passes and guards mWritten, the bytes last written per GUID, which lets an unchanged file be
 * skipped. readPreferences empties the table and then reloads it from the files.
 */
#include "sharing/ProfileManager.h"

#include "core/CaptureInfo.h"
#include "log/HVLog.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "sharing/ButtonConfigManager.h"
#include "sharing/ProfileLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <sys/stat.h>

namespace vesk {

namespace {

// These are the dictionary keys the store adds around Profile::serializeToDictionary: the class
// key, the file format version and the profile's GUID.
const QString kSerializationKey = QStringLiteral("serializationKey");
const QString kVersion = QStringLiteral("version");
const QString kKey = QStringLiteral("key");
constexpr int kProfileFileVersion = 1;

}  // namespace

// Hands profile changes to the store while it lives. Profiles hold it weakly, and the store's
// destructor waits for a change that is being handled on another thread.
class ProfileManager::UpdateRelay : public ProfileUpdateHandlerProtocol {
 public:
  // Holds the store by raw pointer; detach clears it, after which calls do nothing.
  explicit UpdateRelay(ProfileManager *manager) : mManager(manager) {}
  void handleUpdatedProfile(Profile &profile) override {
    std::lock_guard lock(mMutex);
    // The relay mutex stays held while the store handles the change. This is why detach blocks
    // until a call in progress on another thread returns.
    if (mManager) mManager->handleUpdatedProfile(profile);
  }
  void detach() {
    std::lock_guard lock(mMutex);
    mManager = nullptr;
  }

 private:
  std::mutex mMutex;
  ProfileManager *mManager;
};

// The relay is made shared so that profiles can hold it as a weak_ptr. It dies with the store,
// which expires every profile's handle.
ProfileManager::ProfileManager(const ProfileLoader &loader)
    : mLoader(loader), mRelay(std::make_shared<UpdateRelay>(this)) {}

ProfileManager::~ProfileManager() {
  // Detaching comes first, so no handler call reaches the store during teardown; then registered
  // profiles drop their handle. Unregistered profiles built by profileFromDictionary keep theirs,
  // but it reaches nothing once detached.
  mRelay->detach();
  std::lock_guard lock(mMutex);
  for (const Profile::Ptr &profile : std::as_const(mProfiles)) profile->setUpdateHandlerDelegate({});
}

Profile::Ptr ProfileManager::profileForGUID(const QString &guid) const {
  std::lock_guard lock(mMutex);
  // An unknown GUID gives a null pointer.
  return mProfiles.value(guid);
}

// Scans linearly with isEqual. When several profiles are equal, the first one in hash order is
// returned. The guid out-parameter may be null, and the caller holds mMutex.
Profile::Ptr ProfileManager::findEqualLocked(const Profile &profile, QString *guid) const {
  for (auto it = mProfiles.cbegin(); it != mProfiles.cend(); ++it) {
    if (it.value()->isEqual(profile)) {
      if (guid) *guid = it.key();
      return it.value();
    }
  }
  return nullptr;
}

QString ProfileManager::guidForProfile(const Profile &profile) const {
  std::lock_guard lock(mMutex);
  QString guid;
  // The result is empty when no registered profile equals the given one.
  findEqualLocked(profile, &guid);
  return guid;
}

QStringList ProfileManager::guids() const {
  std::lock_guard lock(mMutex);
  return mProfiles.keys();
}

QString ProfileManager::registerShareProfile(const Profile::Ptr &profile) {
  if (!profile) return {};
  QString guid;
  {
    std::lock_guard lock(mMutex);
    // If an equal profile is already registered, its GUID is returned. The profile passed in is
    // then not stored, gets no relay, and no file is written.
    if (findEqualLocked(*profile, &guid)) return guid;
    guid = makeGUID();
    mProfiles.insert(guid, profile);
  }
  // The relay is set after the lock is released, and then every profile file is passed through
  // writeProfileFiles, not just the new one.
  profile->setUpdateHandlerDelegate(mRelay);
  writeProfileFiles();
  return guid;
}

QMap<QString, QString> ProfileManager::processOldProfilesInPreferences(
    const QVariantList &oldProfiles) {
  QMap<QString, QString> guidsByOldKey;
  // Maps each old entry's "key" to the GUID it now has. Old entries that are equal to each other
  // map to the same GUID, and a repeated old key keeps the last GUID.
  for (const QVariant &entry : oldProfiles) {
    const QVariantMap dictionary = entry.toMap();
    auto profile =
        mLoader.newProfileWithInfo(dictionary, dictionary.value(kSerializationKey).toString());
    if (!profile) {
      HVLogWithPrefix(LogCategory::Pref, "Old profile skipped: %s",
                      qPrintable(profile.error().describe()));
      continue;
    }
    guidsByOldKey.insert(dictionary.value(kKey).toString(), registerShareProfile(*profile));
  }
  return guidsByOldKey;
}

QVariantMap ProfileManager::dictionaryFromProfile(const Profile &profile) {
  // The "key" entry is left out here; writeProfileFiles adds the GUID when it names the file.
  QVariantMap dictionary = profile.serializeToDictionary();
  dictionary.insert(kSerializationKey, profile.serializationKey());
  dictionary.insert(kVersion, kProfileFileVersion);
  return dictionary;
}

std::expected<Profile::Ptr, RegistryError> ProfileManager::profileForCapture(
    const CaptureInfo &capture) {
  // A registered GUID takes precedence over the settings copy stored with the capture. An empty
  // stored dictionary is a success with a null profile, not an error.
  if (Profile::Ptr registered = profileForGUID(capture.profileGUID())) return registered;
  if (capture.profileDictionary().isEmpty()) return Profile::Ptr();
  return profileFromDictionary(capture.profileDictionary());
}

std::expected<Profile::Ptr, RegistryError> ProfileManager::profileFromDictionary(
    const QVariantMap &dictionary) {
  auto built =
      mLoader.newProfileWithInfo(dictionary, dictionary.value(kSerializationKey).toString());
  if (!built) return built;
  const Profile::Ptr &profile = *built;
  // The relay is attached before the equality check, so even an unregistered profile built here
  // reports its changes to the store. If an equal registered profile exists, that one is returned
  // and the new one is dropped.
  profile->setUpdateHandlerDelegate(mRelay);
  std::lock_guard lock(mMutex);
  if (Profile::Ptr registered = findEqualLocked(*profile, nullptr)) return registered;
  return profile;
}

// Copies the table under mMutex so that files are written without holding it; the result shares
// the same profile objects.
std::vector<std::pair<QString, Profile::Ptr>> ProfileManager::snapshot() const {
  std::lock_guard lock(mMutex);
  std::vector<std::pair<QString, Profile::Ptr>> entries;
  entries.reserve(mProfiles.size());
  for (auto it = mProfiles.cbegin(); it != mProfiles.cend(); ++it)
    entries.emplace_back(it.key(), it.value());
  return entries;
}

std::expected<void, SettingsFileError> ProfileManager::writeProfileFiles() {
  const auto entries = snapshot();
  // This lock serialises whole write passes. In this file, mWritten is only touched while it is
  // held.
  std::lock_guard writeLock(mWriteMutex);
  const QDir folder(pathToProfileFolder());
  std::expected<void, SettingsFileError> result;
  for (const auto &[guid, profile] : entries) {
    QVariantMap dictionary = dictionaryFromProfile(*profile);
    dictionary.insert(kKey, guid);
    const QString path = folder.filePath(QStringLiteral("%1.plist").arg(guid));
    // A file is skipped only when serialisation succeeded, the bytes match what this store last
    // wrote for the GUID, and the file still exists.
    auto data = PropertyList::toData(dictionary, PlistFormat::Xml);
    // A file removed meanwhile is put back.
    if (data && mWritten.value(guid) == *data && QFileInfo::exists(path)) continue;
    std::expected<void, QString> written;
    if (!data) {
      written = std::unexpected(QStringLiteral("%1: %2").arg(path, data.error()));
    } else if (auto readable = PropertyList::checkWritable(*data); !readable) {
      written = std::unexpected(QStringLiteral("%1: %2").arg(path, readable.error()));
    } else {
      // Asks for file mode 0600, readable and writable by the owner only.
      written = AtomicFile::write(path, *data, 0600, AtomicFile::Flush::InBackground);
    }
    if (written) {
      mWritten.insert(guid, *data);
    } else {
      // Forgetting the cached bytes makes the next pass write this file again.
      mWritten.remove(guid);
      // The settings may hold secrets (session keys), so only the class is named.
      HVLogWithPrefix(LogCategory::Pref | LogCategory::Error,
                      "Could not save profile at:%s   profile: %s  error:%s", qPrintable(path),
                      qPrintable(profile->serializationKey()), qPrintable(written.error()));
      // Only the first failure is returned, and the remaining files are still attempted.
      if (result)
        result = std::unexpected(
            SettingsFileError{SettingsFileError::Kind::WriteFailed, written.error()});
    }
  }
  return result;
}

void ProfileManager::readProfileFiles() {
  {
    // The folder as it is now (files kept aside below included) is what the next write compares
    // with, not what this store wrote before.
    std::lock_guard writeLock(mWriteMutex);
    // Because the cache is empty, the next write pass rewrites every profile file once.
    mWritten.clear();
  }
  const QDir folder(pathToProfileFolder());
  // Sorted by name, so files are read in file-name order. A later file with the same GUID replaces
  // an earlier one in the table.
  const QFileInfoList entries =
      folder.entryInfoList({QStringLiteral("*.plist")}, QDir::Files, QDir::Name);
  for (const QFileInfo &entry : entries) {
    // The button configuration file shares the folder and suffix but is not a profile.
    if (entry.fileName() == ButtonConfigManager::kFileName ||
        entry.suffix() != QLatin1String("plist"))
      continue;
    const QString path = entry.filePath();
    auto contents = PropertyList::read(path);
    if (!contents && contents.error().kind == PropertyList::ReadError::Kind::Unreadable) {
      // Perhaps a passing permission or disk problem: the file may be fine, so it is neither kept
      // aside nor written over, and the profile waits for a start that can read it.
      HVLogWithPrefix(LogCategory::Pref | LogCategory::Error,
                      "Profile file %s left as it is: %s", qPrintable(path),
                      qPrintable(contents.error().text));
      continue;
    }
    // Reached for any other read failure, or when the top-level value is not a dictionary. The
    // file is moved aside, and the log says where it went or that it could not be moved.
    if (!contents || contents->typeId() != QMetaType::QVariantMap) {
      auto kept = AtomicFile::keepAside(path);
      HVLogWithPrefix(LogCategory::Pref | LogCategory::Error,
                      "Unreadable profile file %s kept as %s: %s", qPrintable(path),
                      qPrintable(kept ? *kept : QStringLiteral("(not moved)")),
                      qPrintable(contents ? QStringLiteral("not a dictionary") : contents.error().text));
      continue;
    }
    const QVariantMap dictionary = contents->toMap();
    const QString serializationKey = dictionary.value(kSerializationKey).toString();
    if (!mLoader.isRegistered(serializationKey)) {
      // Left on disk untouched: a later version (or a destination not built yet) can read it.
      HVLogWithPrefix(LogCategory::Pref,
                      "Skipped profile file %s: no profile class for serialization key \"%s\"",
                      qPrintable(path), qPrintable(serializationKey));
      continue;
    }
    // This may return an already registered equal profile, in which case that same object is also
    // stored under this GUID.
    auto profile = profileFromDictionary(dictionary);
    if (!profile) continue;
    // The key names a file when the profiles are written, so only a GUID is taken from inside the
    // file; anything else falls back to the name the file already has.
    const QString key = dictionary.value(kKey).toString();
    // For example, "Old.plist" whose key is "abc" is stored as "Old". A key that passes isGUID
    // names the entry even when the file has another name.
    const QString guid = isGUID(key) ? key : entry.completeBaseName();
    std::lock_guard lock(mMutex);
    mProfiles.insert(guid, *profile);
  }
}

void ProfileManager::readPreferences() {
  {
    std::lock_guard lock(mMutex);
    // Profiles dropped here keep their relay handle. readProfileFiles only inserts and never
    // clears the table itself.
    mProfiles.clear();
  }
  readProfileFiles();
}

// Called for any profile holding the relay, registered or not, on the thread that changed it.
void ProfileManager::handleUpdatedProfile(Profile &) { persistPreferences(); }

QString ProfileManager::makeGUID() {
  // Produces upper-case text without braces, 36 characters in 8-4-4-4-12 groups, so the result
  // always passes isGUID.
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Requires hyphens exactly at positions 8, 13, 18 and 23 and ASCII hex digits everywhere else.
// Lower-case digits are accepted, so such a key read from a file is kept as it is.
bool ProfileManager::isGUID(const QString &text) {
  if (text.size() != 36) return false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != QLatin1Char('-')) return false;
    } else if (!isxdigit(c.unicode()) || c.unicode() > 0x7f) {
      return false;
    }
  }
  return true;
}

QString ProfileManager::pathToProfileFolder() {
  const QString path = Paths::profilesDir();
  // Mode 0700 is set on the final folder on each call where the path could be made. If it could
  // not be made, the path is still returned.
  if (makeFoldersForPath(path)) ::chmod(QFile::encodeName(path).constData(), 0700);
  return path;
}

bool ProfileManager::makeFoldersForPath(const QString &path) {
  const QString cleaned = QDir::cleanPath(path);
  const QStringList components = cleaned.split(QLatin1Char('/'));
  // An absolute path keeps its leading "/". For example, "/a/b" splits into "", "a" and "b" and
  // builds "/a" then "/a/b", while "a/b" builds "a" then "a/b".
  QString prefix = cleaned.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
  for (const QString &component : components) {
    if (component.isEmpty()) continue;
    prefix = prefix.isEmpty() || prefix.endsWith(QLatin1Char('/')) ? prefix + component
                                                                   : prefix + u'/' + component;
    const QFileInfo info(prefix);
    if (info.exists()) {
      // Folders that already exist are left as they are, including their modes.
      if (info.isDir()) continue;
      HVLogWithPrefix(LogCategory::Error, "File exists where folder should be:%s",
                      qPrintable(prefix));
      return false;
    }
    // A failed mkdir is accepted when a folder exists there afterwards, as when another process
    // created it in between.
    if (::mkdir(QFile::encodeName(prefix).constData(), 0700) != 0 && !QFileInfo(prefix).isDir()) {
      HVLogWithPrefix(LogCategory::Error, "Could not create folder at path:%s", qPrintable(prefix));
      return false;
    }
  }
  return true;
}

}  // namespace vesk
