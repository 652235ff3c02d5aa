#pragma once

#include <QString>
#include <compare>

// Dotted version numbers compared part by part: both are split at ".", and each part's leading
// integer is compared ("1.a" is 1.0, an empty part 0); a missing part counts as 0, so "1.2" equals
// "1.2.0", and "1.10" comes after "1.9".
namespace vesk::HVNVersionCompareCategory {

std::strong_ordering compareToVersion(const QString &version, const QString &other);

bool versionIsEqualTo(const QString &version, const QString &other);
bool versionIsGreaterThan(const QString &version, const QString &other);
bool versionIsLessThan(const QString &version, const QString &other);
bool versionIsLessThanOrEqualTo(const QString &version, const QString &other);
bool versionIsGreaterThanOrEqualTo(const QString &version, const QString &other);

}  // namespace vesk::HVNVersionCompareCategory
