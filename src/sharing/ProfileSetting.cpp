#include "sharing/ProfileSetting.h"

#include "platform/PropertyList.h"

namespace vesk {

QVariant ProfileSetting::valueFrom(const QVariant &raw) const {
  if (isFlag()) {
    if (raw.typeId() == QMetaType::Bool) return raw;
    if (PropertyList::isNumber(raw)) return raw.toDouble() != 0;
    return defaultValue;
  }
  if (raw.typeId() == QMetaType::QString) return raw;
  return defaultValue;
}

bool ProfileSetting::sameValue(const QVariant &a, const QVariant &b) const {
  if (isFlag()) return a.toBool() == b.toBool();
  return a.toString() == b.toString();
}

}  // namespace vesk
