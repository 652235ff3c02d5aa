#pragma once

#include "sharing/ProfileClass.h"
#include "sharing/ProfileSetting.h"

#include <QHash>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "sharing/SharePreflightProtocol.h"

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
// destination derives its own class, describes it with a ProfileClass and lists its settings there
// once (ProfileSetting); reading a dictionary, serialising, equality and copying follow that list,
// so a new setting cannot be forgotten in one of them. A subclass adds typed getters and setters
// over text(), flag(), dictionary(), data() and setValue().
//
// Profiles are shared (std::shared_ptr) between the profile store, share buttons and share threads,
// and a share thread may change settings (a sign-in stores the account name) while the GUI thread
// reads or writes the profile files. Every value is therefore guarded by the profile's mutex; the
// update handler is told only after it is released.
class Profile {
 public:
  using Ptr = std::shared_ptr<Profile>;

  // The base's own setting: "isEmbed" (absent: false), the share result is an embed code rather
  // than a link or path.
  static inline const QString kIsEmbed = QStringLiteral("isEmbed");
  static const std::vector<ProfileSetting> &baseSettings();

  // Reads every stored setting of the base and of the class from the dictionary (absent or
  // wrongly typed: the setting's default). Memory-only settings start at their defaults.
  Profile(const ProfileClass &profileClass, const QVariantMap &dictionary);
  virtual ~Profile() = default;
  Profile(const Profile &) = delete;
  Profile &operator=(const Profile &) = delete;

  // Class-level description; each destination defines its own beside its profile class.
  const ProfileClass &profileClass() const { return mClass; }

  QString serializationKey() const { return mClass.serializationKey; }
  unsigned supportsFileTypes() const { return mClass.supportsFileTypes; }
  QString profileName() const { return mClass.profileName; }
  QString usageDataShareType() const { return profileName(); }
  QString defaultIconPath() const { return mClass.defaultIconPath; }
  QString defaultButtonIconPath() const { return mClass.defaultButtonIconPath; }
  QString shareHandlerName() const { return mClass.shareHandlerName; }
  ResultTypeKind resultType() const { return mClass.resultType; }
  bool requiresInternetAccess() const { return mClass.requiresInternetAccess; }
  bool supportsCapture(const CaptureInfo &capture) const;

  // The result-type dictionary for a shared capture: {"clipboardContents": the capture's url} for
  // the string result type, {"clipboardContents": the capture's file path} for the image result
  // type, empty for none. Overridden by destinations with a fixed result text.
  virtual QVariantMap generateResultTypeDictionary(const CaptureInfo &capture) const;

  // Every stored setting ("isEmbed" and the class's), texts only when set. Without
  // "serializationKey", "version" and "key", which the profile store adds
  // (ProfileManager::dictionaryFromProfile).
  QVariantMap serializeToDictionary() const;

  // A new, unregistered profile of the same class with the same stored settings (no update
  // handler; memory-only values are not copied). nullptr for a class without a factory.
  Ptr copy() const;

  // True when `other` is of exactly the same class and every stored setting is equal.
  virtual bool isEqual(const Profile &other) const;

  // The compose sheet the editor runs before sharing with this profile; none for most destinations.
  virtual std::unique_ptr<SharePreflightProtocol> preflightController() const { return nullptr; }
  // True when the capture's record says this destination holds a copy of it although its share
  // did not complete (a hosted copy that a failed post could not remove): a history delete then
  // goes to the destination as for a shared capture.
  virtual bool holdsCopyOnline(const CaptureInfo &) const { return false; }

  bool isEmbed() const { return flag(kIsEmbed); }
  void setIsEmbed(bool isEmbed) { setValue(kIsEmbed, isEmbed); }

  // Not owned: the handler is told of changes while it is alive and silently dropped after.
  void setUpdateHandlerDelegate(std::weak_ptr<ProfileUpdateHandlerProtocol> handler);
  // Tells the update handler, if any, that a stored setting changed.
  void profileUpdated();

 protected:
  QString text(const QString &key) const { return value(key).toString(); }
  bool flag(const QString &key) const { return value(key).toBool(); }
  QVariantMap dictionary(const QString &key) const { return value(key).toMap(); }
  QByteArray data(const QString &key) const { return value(key).toByteArray(); }
  QVariant value(const QString &key) const;
  // Stores the value of one of the class's settings, unless `keepCurrent` (given the current
  // value) says to keep it. Tells the update handler when the setting is announced and the value
  // changed. True when the value changed.
  bool setValue(const QString &key, const QVariant &value,
                const std::function<bool(const QVariant &current)> &keepCurrent = {});
  // Stores a text setting unless the value is null or equals the current one regardless of case
  // (an account name typed in another case is the same account and keeps its stored form).
  void setTextIgnoringCase(const QString &key, const QString &value);

 private:
  // Every setting of this profile: the base's, then the class's.
  template <typename Visit>
  void forEachSetting(Visit &&visit) const;
  const ProfileSetting *setting(const QString &key) const;

  const ProfileClass &mClass;
  mutable std::mutex mMutex;   // guards mValues and mUpdateHandler
  QHash<QString, QVariant> mValues;
  std::weak_ptr<ProfileUpdateHandlerProtocol> mUpdateHandler;
};

}  // namespace vesk
