#include "destinations/twitter/TwitterXML.h"

#include <QVariantList>
#include <QVariantMap>

namespace vesk::TwitterXML {

namespace {

// A repeated element is a list in document order: the last one counts.
QVariant lastOf(const QVariant &value) {
  if (value.typeId() == QMetaType::QVariantList) {
    const QVariantList list = value.toList();
    return list.isEmpty() ? QVariant() : list.last();
  }
  return value;
}

}  // namespace

std::optional<QString> lastText(const HVNRESTXML::Document &document, const QStringList &path) {
  if (path.isEmpty() || document.rootName != path.first()) return std::nullopt;
  QVariant value = document.children;
  for (qsizetype index = 1; index < path.size(); ++index) {
    if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap map = value.toMap();
    if (!map.contains(path[index])) return std::nullopt;
    value = lastOf(map.value(path[index]));
  }
  // An element with attributes is a dictionary holding its own text under its name.
  if (value.typeId() == QMetaType::QVariantMap) value = value.toMap().value(path.last());
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  return value.toString();
}

}  // namespace vesk::TwitterXML
