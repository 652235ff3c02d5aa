#pragma once

#include "sharing/ProfileClass.h"

#include <QString>
#include <QVariantMap>
#include <memory>
#include <mutex>

namespace vesk {

class CaptureInfo;
class Profile;

// Told when a stored setting of a profile changes; the profile store implements it and rewrites its
// files. Called on the thread that changed the setting (often a share thread), with no profile lock
// held.
class ProfileUpdateHandlerProtocol {
 public:
  virtual ~ProfileUpdateHandlerProtocol() = default;
  virtual void handleUpdatedProfile(Profile &profile) = 0;
};

// The settings of one share destination as the user configured them for one share button. Each
// destination derives its own class and describes it with a ProfileClass.
//
// Profiles are shared (std::shared_ptr) between the profile store, share buttons and share threads,
// and a share thread may change settings (a sign-in stores the account name) while the GUI thread
// reads or writes the profile files. Every setting is therefore guarded by mMutex; a subclass takes
// it in its getters, setters and serializeToDictionary(), and calls profileUpdated() only after
// releasing it.
class Profile {
 public:
  using Ptr = std::shared_ptr<Profile>;

  // Reads the base settings ("isEmbed", absent: false). Subclass constructors then read their own.
  explicit Profile(const QVariantMap &dictionary = {});
  virtual ~Profile() = default;
  Profile(const Profile &) = delete;
  Profile &operator=(const Profile &) = delete;

  // Class-level description; each destination defines its own beside its profile class.
  virtual const ProfileClass &profileClass() const = 0;

  QString serializationKey() const { return profileClass().serializationKey; }
  unsigned supportsFileTypes() const { return profileClass().supportsFileTypes; }
  QString profileName() const { return profileClass().profileName; }
  QString usageDataShareType() const { return profileName(); }
  QString defaultIconPath() const { return profileClass().defaultIconPath; }
  QString defaultButtonIconPath() const { return profileClass().defaultButtonIconPath; }
  QString shareHandlerName() const { return profileClass().shareHandlerName; }
  ResultTypeKind resultType() const { return profileClass().resultType; }
  bool requiresInternetAccess() const { return profileClass().requiresInternetAccess; }
  bool supportsCapture(const CaptureInfo &capture) const;

  // The result-type dictionary for a shared capture: {"clipboardContents": the capture's url} for
  // the string result type, {"clipboardContents": the capture's file path} for the image result
  // type, empty for none. Overridden by destinations with a fixed result text.
  virtual QVariantMap generateResultTypeDictionary(const CaptureInfo &capture) const;

  // The settings as a dictionary: "isEmbed" plus the subclass's keys. Without "serializationKey",
  // "version" and "key", which the profile store adds (ProfileManager::dictionaryFromProfile).
  virtual QVariantMap serializeToDictionary() const;

  // A new, unregistered profile of the same class with the same stored settings (no update handler;
  // values a class keeps in memory only, such as an auth code, are not copied).
  virtual Ptr copy() const = 0;

  // True when `other` is of exactly the same class and has the same settings. Subclasses call the
  // base first, then compare their own settings.
  virtual bool isEqual(const Profile &other) const;

  bool isEmbed() const;
  void setIsEmbed(bool isEmbed);

  // Not owned: the handler is told of changes while it is alive and silently dropped after.
  void setUpdateHandlerDelegate(std::weak_ptr<ProfileUpdateHandlerProtocol> handler);
  // Tells the update handler, if any, that a stored setting changed. Call without holding mMutex.
  void profileUpdated();

 protected:
  mutable std::mutex mMutex;   // guards the settings of this object and its subclass

 private:
  bool mIsEmbed = false;
  std::weak_ptr<ProfileUpdateHandlerProtocol> mUpdateHandler;   // guarded by mMutex
};

}  // namespace vesk
