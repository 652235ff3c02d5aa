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

}  // namespace vesk::test
