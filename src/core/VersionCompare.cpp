/*
 * Orders dotted version numbers part by part; compareToVersion does the work, and the five
 * predicates only test its result against zero, so they agree with each other on every pair.
 */
#include "core/VersionCompare.h"

#include <QStringList>
#include <limits>

namespace vesk::HVNVersionCompareCategory {

namespace {

// The part's leading integer (after blanks and a sign), clamped to the range of an int; 0 without
// digits.
long long partValue(const QString &part) {
  qsizetype i = 0;
  while (i < part.size() && part[i].isSpace()) ++i;
  bool negative = false;
  if (i < part.size() && (part[i] == u'-' || part[i] == u'+')) {
    negative = part[i] == u'-';
    ++i;
  }
  long long value = 0;
  for (; i < part.size() && part[i] >= u'0' && part[i] <= u'9'; ++i) {
    // Clamping at each digit keeps value * 10 within long long however many digits come:
    // "99999999999" becomes 2147483647, and with a minus sign -2147483647.
    value = std::min<long long>(value * 10 + (part[i].unicode() - u'0'),
                                std::numeric_limits<int>::max());
  }
  return negative ? -value : value;
}

}  // namespace

std::strong_ordering compareToVersion(const QString &version, const QString &other) {
  const QStringList left = version.split(u'.');
  const QStringList right = other.split(u'.');
  // Missing parts count as 0 up to the longer length, so "2" against "2.0.1" compares 2 with 2,
  // then 0 with 0, then 0 with 1, and "2" is less.
  const qsizetype count = std::max(left.size(), right.size());
  for (qsizetype i = 0; i < count; ++i) {
    const long long a = i < left.size() ? partValue(left[i]) : 0;
    const long long b = i < right.size() ? partValue(right[i]) : 0;
    if (a != b) {
      return a <=> b;
    }
  }
  return std::strong_ordering::equal;
}

bool versionIsEqualTo(const QString &version, const QString &other) {
  return compareToVersion(version, other) == 0;
}
bool versionIsGreaterThan(const QString &version, const QString &other) {
  return compareToVersion(version, other) > 0;
}
bool versionIsLessThan(const QString &version, const QString &other) {
  return compareToVersion(version, other) < 0;
}
bool versionIsLessThanOrEqualTo(const QString &version, const QString &other) {
  return compareToVersion(version, other) <= 0;
}
bool versionIsGreaterThanOrEqualTo(const QString &version, const QString &other) {
  return compareToVersion(version, other) >= 0;
}

}  // namespace vesk::HVNVersionCompareCategory
