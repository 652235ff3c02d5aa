#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

namespace vesk {

class Profile;

// One share button: its title, icon and the GUID of the profile it shares with. A value type; the
// archive form (class "ButtonModel", keys "name", "iconPath", "profileGuid", and "profileId" read
// from archives of earlier versions) is what "ButtonConfig.plist" holds.
class ButtonModel {
 public:
  ButtonModel() = default;
  explicit ButtonModel(const QString &profileGuid) : mProfileGuid(profileGuid) {}

  QString profileGuid() const { return mProfileGuid; }   // null: none
  void setProfileGuid(const QString &guid) { mProfileGuid = guid; }
  QString name() const { return mName; }
  void setName(const QString &name) { mName = name; }
  QString iconPath() const { return mIconPath; }
  void setIconPath(const QString &iconPath) { mIconPath = iconPath; }
  // The profile number of a button archived by an earlier version; never written.
  std::optional<qint64> legacyProfileId() const { return mLegacyProfileId; }

  // "name:GUID".
  QString description() const;

  // Name, GUID and icon all present and equal; an absent value equals nothing.
  bool isEqualToButtonModel(const ButtonModel &other) const;
  bool isEqual(const ButtonModel &other) const { return isEqualToButtonModel(other); }
  // The same three values, absent matching absent: how a button the user chose is found in a list,
  // so that a button without a GUID can still be told apart and acted on.
  bool matches(const ButtonModel &other) const;

  // A copy without the legacy number.
  ButtonModel copy() const;

  // The archived-object form for the keyed archive, and back: nullopt for another class, a field of
  // the wrong type, or a button with no field at all.
  QVariant encode() const;
  static std::optional<ButtonModel> decode(const QVariant &archived);

 private:
  QString mProfileGuid;
  QString mName;
  QString mIconPath;
  std::optional<qint64> mLegacyProfileId;
};

}  // namespace vesk

Q_DECLARE_METATYPE(vesk::ButtonModel)
