#pragma once

#include <QString>
#include <QVariant>

namespace vesk {

// Whether a change of a setting tells the profile's update handler, so that the profile store
// rewrites its files at once.
enum class SettingChange { Silent, Announced };

// Where a setting lives: in the profile's dictionary (and so in its file, its copies, the snapshot
// a capture keeps and the equality the store finds profiles by), or only in memory (a secret such
// as an auth code, which is never serialised, copied, compared or logged).
enum class SettingStorage { Stored, MemoryOnly };

// One setting of a profile class. Each class lists its settings once, in its ProfileClass; reading
// a dictionary, serialising, equality and copying all follow the list.
struct ProfileSetting {
  QString key;            // key in the profile dictionary
  QVariant defaultValue;  // the value when a dictionary lacks the key; its type is the setting's:
                          // text (QString), flag (bool), dictionary (QVariantMap) or data
                          // (QByteArray). A null text, an empty dictionary and empty data are
                          // absent and are not serialised.
  SettingChange change = SettingChange::Announced;
  SettingStorage storage = SettingStorage::Stored;

  bool isFlag() const { return defaultValue.typeId() == QMetaType::Bool; }
  bool isDictionary() const { return defaultValue.typeId() == QMetaType::QVariantMap; }
  bool isData() const { return defaultValue.typeId() == QMetaType::QByteArray; }
  // The value a dictionary entry gives this setting: a text from a string, a flag from a boolean or
  // a number, a dictionary from a dictionary, data from data; anything else (absent or of the
  // wrong type) is the default.
  QVariant valueFrom(const QVariant &raw) const;
  // A value set by code, converted to the setting's type.
  QVariant typed(const QVariant &value) const;
  // Whether a value is absent from the stored dictionary: a null text, an empty dictionary or data.
  bool isAbsent(const QVariant &value) const;
  // Equal as values of this setting: texts by their characters (absent equals empty), flags by
  // truth, dictionaries and data by content.
  bool sameValue(const QVariant &a, const QVariant &b) const;
};

}  // namespace vesk
