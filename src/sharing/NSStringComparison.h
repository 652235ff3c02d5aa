#pragma once

#include <QString>

namespace vesk::NSStringComparison {

// Equality where a missing (null) string equals another missing one and differs from every
// present string, the empty string included.
inline bool stringIsEqualToString(const QString &string, const QString &other) {
  if (string.isNull() || other.isNull()) return string.isNull() && other.isNull();
  return string == other;
}

}  // namespace vesk::NSStringComparison
