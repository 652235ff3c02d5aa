#pragma once

#include <QVariant>

#include <algorithm>

// How deep a value read back from a property list nests: 0 for a scalar, 1 for an empty
// container. Recursive: only called on values a depth-limited reader produced.
inline int plistDepth(const QVariant &value) {
  int deepest = 0;
  if (value.typeId() == QMetaType::QVariantList) {
    for (const QVariant &child : value.toList()) deepest = std::max(deepest, plistDepth(child));
    return deepest + 1;
  }
  if (value.typeId() == QMetaType::QVariantMap) {
    for (const QVariant &child : value.toMap()) deepest = std::max(deepest, plistDepth(child));
    return deepest + 1;
  }
  return 0;
}
