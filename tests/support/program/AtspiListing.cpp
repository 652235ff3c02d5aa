#include "AtspiListing.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vesk::test {

QStringList showingControlsOfRole(const QByteArray &listing, const QString &role) {
  QStringList names;
  for (const QByteArray &line : listing.split('\n')) {
    const QJsonObject node = QJsonDocument::fromJson(line).object();
    if (node.value("role").toString() == role && node.value("showing").toBool())
      names.append(node.value("name").toString());
  }
  return names;
}

int objectsNamed(const QByteArray &listing, const QString &name) {
  int count = 0;
  for (const QByteArray &line : listing.split('\n')) {
    if (QJsonDocument::fromJson(line).object().value("name").toString() == name) ++count;
  }
  return count;
}

}  // namespace vesk::test
