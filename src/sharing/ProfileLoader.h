#pragma once

#include "sharing/Profile.h"
#include "sharing/ProfileClass.h"
#include "sharing/RegistryError.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vesk {

class UserDefaults;

// A share button that a first installation shows, in the order the buttons were added.
struct DefaultButton {
  QString serializationKey;                  // the destination's profile class
  std::function<Profile::Ptr()> makeProfile; // empty: the class's default profile
  const char *nameText = nullptr;            // null: the destination's profile name
  const char *nameTable = nullptr;           // string table of nameText
};

// The registry of profile classes: turns a profile dictionary into an object of the right class by
// its serialization key, and lists the default share buttons. Destinations are registered
// explicitly at start-up (registerBuiltinDestinations), never by static self-registration; the
// registry refuses a second registration of a key or class name, and a lookup of a key nobody
// registered is an error. Lookups are thread-safe (share threads rebuild profiles).
class ProfileLoader {
 public:
  // Registers a class by its description, which brings its factories. Refuses a class without a
  // name, a handler name or a factory.
  std::expected<void, RegistryError> registerProfileClass(const ProfileClass &profileClass);
  template <class ProfileType>
  std::expected<void, RegistryError> registerProfileClass() {
    return registerProfileClass(ProfileType::staticProfileClass());
  }
  // Appends a default share button of a registered class (one per class). Without a profile
  // factory the button gets the class's default profile; without a name text its profile name.
  std::expected<void, RegistryError> addDefaultButton(const QString &serializationKey,
                                                      std::function<Profile::Ptr()> makeProfile = {},
                                                      const char *nameText = nullptr,
                                                      const char *nameTable = nullptr);

  bool isRegistered(const QString &serializationKey) const;
  QStringList registeredKeys() const;   // in registration order
  std::expected<ProfileClass, RegistryError> profileClass(const QString &serializationKey) const;
  // The registered class whose profile name (its display name, "Save") this is, if any.
  std::optional<ProfileClass> profileClassNamed(const QString &profileName) const;
  std::vector<DefaultButton> defaultButtons() const;
  // Runs every registered class's start-up hook, in registration order (GUI thread, once).
  void runStartUpHooks(const UserDefaults &defaults) const;
  // The registered classes' first-start steps, in registration order.
  std::vector<std::function<std::unique_ptr<FirstRunStep>(std::function<void(bool)>)>> firstRunSteps() const;

  // A new profile of the key's class made from the dictionary, owned by the caller.
  std::expected<Profile::Ptr, RegistryError> newProfileWithInfo(
      const QVariantMap &dictionary, const QString &serializationKey) const;
  // The destination's default settings.
  std::expected<Profile::Ptr, RegistryError> defaultProfile(const QString &serializationKey) const;

 private:
  const ProfileClass *findLocked(const QString &serializationKey) const;

  mutable std::mutex mMutex;
  std::map<QString, ProfileClass> mProfileClassDictionary;
  QStringList mOrder;
  std::vector<DefaultButton> mDefaultButtons;
};

}  // namespace vesk
