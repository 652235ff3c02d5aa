/*
 * Reads, converts, tests and compares a setting's values, each by the type its default value has:
 * flag, dictionary, data or text.
 */
#include "sharing/ProfileSetting.h"

#include "platform/PropertyList.h"

namespace vesk {

QVariant ProfileSetting::valueFrom(const QVariant &raw) const {
  if (isFlag()) {
    if (raw.typeId() == QMetaType::Bool) return raw;
    // Any non-zero number is true: 0 reads false, 2 true.
    if (PropertyList::isNumber(raw)) return raw.toDouble() != 0;
    return defaultValue;
  }
  // Other types take the entry only on an exact type match.
  if (raw.typeId() == defaultValue.typeId()) return raw;
  return defaultValue;
}

QVariant ProfileSetting::typed(const QVariant &value) const {
  if (isFlag()) return value.toBool();
  if (isDictionary()) return value.toMap();
  if (isData()) return value.toByteArray();
  return value.toString();
}

bool ProfileSetting::isAbsent(const QVariant &value) const {
  if (isFlag()) return false;
  if (isDictionary()) return value.toMap().isEmpty();
  if (isData()) return value.toByteArray().isEmpty();
  // Only a null text is absent; an empty but non-null one is stored.
  return value.toString().isNull();
}

bool ProfileSetting::sameValue(const QVariant &a, const QVariant &b) const {
  if (isFlag()) return a.toBool() == b.toBool();
  if (isDictionary()) return a.toMap() == b.toMap();
  if (isData()) return a.toByteArray() == b.toByteArray();
  return a.toString() == b.toString();
}

}  // namespace vesk
