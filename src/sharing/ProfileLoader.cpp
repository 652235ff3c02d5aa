#include "sharing/ProfileLoader.h"

#include "capturekit/HVLog.h"
#include "sharing/copy/CopyProfile.h"
#include "sharing/file/FileProfile.h"
#include "sharing/HostoraProfile.h"

namespace vesk {

namespace {

template <class ProfileType>
void add(ProfileLoader &loader) {
  auto added = loader.registerProfileClass(
      ProfileType::staticProfileClass(),
      [](const QVariantMap &dictionary) { return std::make_shared<ProfileType>(dictionary); },
      &ProfileType::defaultProfile);
  // A refused registration is a programming error in the list below, never a user's problem.
  if (!added) HVLogWithPrefix(LogCategory::Error, "%s", qPrintable(added.error()));
  Q_ASSERT(added);
}

}  // namespace

void registerProfileClasses(ProfileLoader &loader) {
  // The remote destinations (FTP, Facebook, Flickr, YouTube, Twitter, PhotoBucket, Evernote)
  // register here once their classes are built; until then their profile files stay on disk.
  add<CopyProfile>(loader);
  add<FileProfile>(loader);
  add<HostoraProfile>(loader);
}

ProfileLoader &ProfileLoader::shared() {
  static ProfileLoader *loader = [] {
    auto *created = new ProfileLoader;   // lives for the process, used from share threads
    registerProfileClasses(*created);
    return created;
  }();
  return *loader;
}

std::expected<void, QString> ProfileLoader::registerProfileClass(const ProfileClass &profileClass,
                                                                 Factory make,
                                                                 DefaultFactory makeDefault) {
  const ProfileClass *known = knownProfileClass(profileClass.serializationKey);
  if (!known) {
    return std::unexpected(QStringLiteral("Unknown profile serialization key \"%1\" (%2)")
                               .arg(profileClass.serializationKey, profileClass.className));
  }
  if (known->className != profileClass.className ||
      known->shareHandlerName != profileClass.shareHandlerName) {
    return std::unexpected(QStringLiteral("Profile class %1/%2 does not match %3/%4 for \"%5\"")
                               .arg(profileClass.className, profileClass.shareHandlerName,
                                    known->className, known->shareHandlerName,
                                    profileClass.serializationKey));
  }
  if (!make || !makeDefault) {
    return std::unexpected(
        QStringLiteral("Profile class %1 registered without a factory").arg(profileClass.className));
  }
  std::lock_guard lock(mMutex);
  if (mProfileClassDictionary.contains(profileClass.serializationKey)) {
    return std::unexpected(QStringLiteral("Profile class for \"%1\" registered twice")
                               .arg(profileClass.serializationKey));
  }
  mProfileClassDictionary.emplace(profileClass.serializationKey,
                                  Entry{std::move(make), std::move(makeDefault)});
  mOrder << profileClass.serializationKey;
  return {};
}

bool ProfileLoader::isRegistered(const QString &serializationKey) const {
  std::lock_guard lock(mMutex);
  return mProfileClassDictionary.contains(serializationKey);
}

QStringList ProfileLoader::registeredKeys() const {
  std::lock_guard lock(mMutex);
  return mOrder;
}

Profile::Ptr ProfileLoader::newProfileWithInfo(const QVariantMap &dictionary,
                                               const QString &serializationKey) const {
  Factory make;
  {
    std::lock_guard lock(mMutex);
    auto found = mProfileClassDictionary.find(serializationKey);
    if (found == mProfileClassDictionary.end()) return nullptr;
    make = found->second.make;
  }
  return make(dictionary);
}

Profile::Ptr ProfileLoader::defaultProfile(const QString &serializationKey) const {
  DefaultFactory makeDefault;
  {
    std::lock_guard lock(mMutex);
    auto found = mProfileClassDictionary.find(serializationKey);
    if (found == mProfileClassDictionary.end()) return nullptr;
    makeDefault = found->second.makeDefault;
  }
  return makeDefault();
}

}  // namespace vesk
