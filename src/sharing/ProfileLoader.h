#pragma once

#include "sharing/Profile.h"
#include "sharing/ProfileClass.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <expected>
#include <functional>
#include <map>
#include <mutex>

namespace vesk {

// The registry of profile classes: turns a profile dictionary into an object of the right class by
// its serialization key. Classes are registered explicitly (registerProfileClasses), never by static
// self-registration. Registration happens at start-up; lookups are thread-safe.
class ProfileLoader {
 public:
  using Factory = std::function<Profile::Ptr(const QVariantMap &dictionary)>;
  using DefaultFactory = std::function<Profile::Ptr()>;

  // An empty registry (tests); the program uses shared().
  ProfileLoader() = default;

  // The program's registry, filled by registerProfileClasses() on first use.
  static ProfileLoader &shared();

  // Registers the class of a known destination. Refuses a serialization key no destination has, a
  // description that differs from the known one (class or handler name) and a second registration.
  std::expected<void, QString> registerProfileClass(const ProfileClass &profileClass, Factory make,
                                                    DefaultFactory makeDefault);

  bool isRegistered(const QString &serializationKey) const;
  QStringList registeredKeys() const;   // in registration order

  // A new profile of the key's class made from the dictionary, owned by the caller; nullptr when the
  // key is unknown or its class is not registered.
  Profile::Ptr newProfileWithInfo(const QVariantMap &dictionary,
                                  const QString &serializationKey) const;
  // The destination's default settings; nullptr when the key's class is not registered.
  Profile::Ptr defaultProfile(const QString &serializationKey) const;

 private:
  struct Entry {
    Factory make;
    DefaultFactory makeDefault;
  };
  mutable std::mutex mMutex;
  std::map<QString, Entry> mProfileClassDictionary;
  QStringList mOrder;
};

// The one list of every profile class this program is built with.
void registerProfileClasses(ProfileLoader &loader);

}  // namespace vesk
