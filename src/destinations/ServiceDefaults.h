#pragma once

#include <QString>

#include "platform/UserDefaults.h"

namespace vesk {

// A web service's user default (its address, key or secret), or the built-in value where the
// default is unset or blank: every service setting can be pointed elsewhere, as tests point them
// at loopback fakes.
inline QString serviceDefault(const UserDefaults &defaults, const QString &key,
                              const QString &builtIn) {
  const QString value = defaults.stringForKey(key).trimmed();
  return value.isEmpty() ? builtIn : value;
}

}  // namespace vesk
