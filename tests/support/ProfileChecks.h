#pragma once

#include <gtest/gtest.h>

#include "sharing/Profile.h"

namespace vesk::test {

// Checks equality, copying and rebuilding of a profile class against its own serialised form:
// `profile` has every stored setting set, so each key of its dictionary is a setting whose change
// must make another profile unequal, and the dictionary rebuilds an equal profile.
// Another value of the same type.
inline QVariant changedValue(const QVariant &value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
      return !value.toBool();
    case QMetaType::QVariantMap: {
      QVariantMap map = value.toMap();
      map.insert(QStringLiteral("changed"), true);
      return map;
    }
    case QMetaType::QByteArray:
      return value.toByteArray() + "-changed";
    default:
      return value.toString() + QStringLiteral("-changed");
  }
}

inline void expectEveryStoredSettingCounts(const Profile &profile) {
  const QVariantMap dictionary = profile.serializeToDictionary();
  const ProfileClass &profileClass = profile.profileClass();
  ASSERT_TRUE(profileClass.make);
  EXPECT_EQ(dictionary.size(), qsizetype(Profile::baseSettings().size() +
                                         std::ranges::count_if(profileClass.settings,
                                                               [](const ProfileSetting &s) {
                                                                 return s.storage ==
                                                                        SettingStorage::Stored;
                                                               })))
      << "a stored setting is unset in the profile under test";
  const Profile::Ptr rebuilt = profileClass.make(dictionary);
  EXPECT_TRUE(profile.isEqual(*rebuilt));
  EXPECT_EQ(rebuilt->serializeToDictionary(), dictionary);
  const Profile::Ptr copied = profile.copy();
  ASSERT_TRUE(copied);
  EXPECT_TRUE(profile.isEqual(*copied));
  EXPECT_EQ(copied->serializeToDictionary(), dictionary);
  for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
    QVariantMap changed = dictionary;
    changed[it.key()] = changedValue(it.value());
    EXPECT_FALSE(profile.isEqual(*profileClass.make(changed))) << qPrintable(it.key());
  }
}

}  // namespace vesk::test
