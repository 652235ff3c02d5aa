/*
 * Keeps the registry of profile classes keyed by serialization key, a separate list that remembers
 * registration order, and the default share buttons. Registering a class and adding a button both
 * check for clashes under the mutex. Every lookup copies what it returns (descriptions, factories,
 * hooks) while locked. Factories and hooks run only after the lock is released, so they may call
 * back into the registry.
 */
#include "sharing/ProfileLoader.h"

#include <algorithm>

namespace vesk {

std::expected<void, RegistryError> ProfileLoader::registerProfileClass(
    const ProfileClass &profileClass) {
  // This check runs before the lock is taken. The error text joins both names, so a class with an
  // empty key reports as "FileProfile/".
  if (profileClass.serializationKey.isEmpty() || profileClass.className.isEmpty() ||
      profileClass.shareHandlerName.isEmpty() || !profileClass.make || !profileClass.makeDefault) {
    return std::unexpected(RegistryError{RegistryError::Kind::Incomplete,
                                         profileClass.className + u'/' +
                                             profileClass.serializationKey});
  }
  std::lock_guard lock(mMutex);
  // Class names are not the map's key, so catching a repeated class name under a new key needs a
  // scan over every entry.
  const bool classTaken =
      std::ranges::any_of(mProfileClassDictionary, [&](const auto &entry) {
        return entry.second.className == profileClass.className;
      });
  // The class name is tested first, so when both clash the error names the class, not the key.
  if (classTaken || mProfileClassDictionary.contains(profileClass.serializationKey)) {
    return std::unexpected(RegistryError{
        RegistryError::Kind::Duplicate,
        classTaken ? profileClass.className : profileClass.serializationKey});
  }
  mProfileClassDictionary.emplace(profileClass.serializationKey, profileClass);
  // The map orders entries by key. Registration order, which registeredKeys, start-up hooks and
  // first-run steps follow, is kept only in this list.
  mOrder << profileClass.serializationKey;
  return {};
}

std::expected<void, RegistryError> ProfileLoader::addDefaultButton(
    const QString &serializationKey, std::function<Profile::Ptr()> makeProfile,
    const char *nameText, const char *nameTable) {
  DefaultButton button{serializationKey, std::move(makeProfile), nameText, nameTable};
  std::lock_guard lock(mMutex);
  // A button may only name a class registered before it, and each key gets at most one button. The
  // order of pushes is the order in which the buttons are listed.
  if (!findLocked(button.serializationKey))
    return std::unexpected(RegistryError{RegistryError::Kind::Unknown, button.serializationKey});
  if (std::ranges::any_of(mDefaultButtons, [&](const DefaultButton &added) {
        return added.serializationKey == button.serializationKey;
      })) {
    return std::unexpected(RegistryError{RegistryError::Kind::Duplicate, button.serializationKey});
  }
  mDefaultButtons.push_back(std::move(button));
  return {};
}

// The caller must hold mMutex. The result points into the map entry; the public lookups copy out
// of it before unlocking.
const ProfileClass *ProfileLoader::findLocked(const QString &serializationKey) const {
  const auto found = mProfileClassDictionary.find(serializationKey);
  return found == mProfileClassDictionary.end() ? nullptr : &found->second;
}

bool ProfileLoader::isRegistered(const QString &serializationKey) const {
  std::lock_guard lock(mMutex);
  return findLocked(serializationKey) != nullptr;
}

QStringList ProfileLoader::registeredKeys() const {
  std::lock_guard lock(mMutex);
  return mOrder;
}

std::expected<ProfileClass, RegistryError> ProfileLoader::profileClass(
    const QString &serializationKey) const {
  std::lock_guard lock(mMutex);
  // Returns a copy, so the caller keeps the description after the lock is released.
  if (const ProfileClass *found = findLocked(serializationKey)) return *found;
  return std::unexpected(RegistryError{RegistryError::Kind::Unknown, serializationKey});
}

std::optional<ProfileClass> ProfileLoader::profileClassNamed(const QString &profileName) const {
  std::lock_guard lock(mMutex);
  // Registration does not check profile names for uniqueness. If two classes share one, the class
  // with the smallest serialization key wins, because the map iterates in key order.
  for (const auto &[key, profileClass] : mProfileClassDictionary) {
    if (profileClass.profileName == profileName) return profileClass;
  }
  return std::nullopt;
}

void ProfileLoader::runStartUpHooks(const UserDefaults &defaults) const {
  std::vector<std::function<void(const UserDefaults &)>> hooks;
  {
    std::lock_guard lock(mMutex);
    for (const QString &key : mOrder) {
      // Classes without a start-up hook are skipped. The hooks are copied so that they can be
      // called after the lock is gone.
      if (const ProfileClass *profileClass = findLocked(key); profileClass && profileClass->startUp)
        hooks.push_back(profileClass->startUp);
    }
  }
  // Outside the lock: a hook may read the registry.
  for (const auto &hook : hooks) hook(defaults);
}

// Collects in the same way as the start-up hooks, but returns the steps uncalled for the caller to
// run in order.
std::vector<std::function<std::unique_ptr<FirstRunStep>(std::function<void(bool)>)>> ProfileLoader::firstRunSteps()
    const {
  std::lock_guard lock(mMutex);
  std::vector<std::function<std::unique_ptr<FirstRunStep>(std::function<void(bool)>)>> steps;
  for (const QString &key : mOrder) {
    if (const ProfileClass *profileClass = findLocked(key); profileClass && profileClass->firstRun)
      steps.push_back(profileClass->firstRun);
  }
  return steps;
}

std::vector<DefaultButton> ProfileLoader::defaultButtons() const {
  std::lock_guard lock(mMutex);
  return mDefaultButtons;
}

std::expected<Profile::Ptr, RegistryError> ProfileLoader::newProfileWithInfo(
    const QVariantMap &dictionary, const QString &serializationKey) const {
  std::function<Profile::Ptr(const QVariantMap &)> make;
  {
    std::lock_guard lock(mMutex);
    const ProfileClass *found = findLocked(serializationKey);
    if (!found)
      return std::unexpected(RegistryError{RegistryError::Kind::Unknown, serializationKey});
    make = found->make;
  }
  // A factory that returns null gives Failed, which is distinct from Unknown for an unregistered
  // key.
  if (Profile::Ptr profile = make(dictionary)) return profile;
  return std::unexpected(RegistryError{RegistryError::Kind::Failed, serializationKey});
}

std::expected<Profile::Ptr, RegistryError> ProfileLoader::defaultProfile(
    const QString &serializationKey) const {
  std::function<Profile::Ptr()> makeDefault;
  {
    std::lock_guard lock(mMutex);
    const ProfileClass *found = findLocked(serializationKey);
    if (!found)
      return std::unexpected(RegistryError{RegistryError::Kind::Unknown, serializationKey});
    makeDefault = found->makeDefault;
  }
  if (Profile::Ptr profile = makeDefault()) return profile;
  return std::unexpected(RegistryError{RegistryError::Kind::Failed, serializationKey});
}

}  // namespace vesk
