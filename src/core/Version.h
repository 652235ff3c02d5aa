#pragma once

#include <QString>

// Dotted version numbers ("10.4.11") compared part by part as integers.
namespace vesk::NSStringVersion {

// The integer value of the part before the first ".".
int majorVersion(const QString &version);

// True when `version` is later than `other`: the first part that differs decides; when every
// shared part is equal, the one with more parts is later ("1.2.0" after "1.2"); equal is not later.
bool isLaterVersionThan(const QString &version, const QString &other);

}  // namespace vesk::NSStringVersion
