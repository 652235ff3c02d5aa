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

namespace {

QList<QJsonObject> showingNamed(const QByteArray &listing, const QString &name) {
  QList<QJsonObject> found;
  for (const QByteArray &line : listing.split('\n')) {
    QJsonObject node = QJsonDocument::fromJson(line).object();
    if (node.value("name").toString() == name && node.value("showing").toBool()) found.append(node);
  }
  return found;
}

}  // namespace

QJsonObject showingControl(const QByteArray &listing, const QString &name, const QString &role) {
  for (const QJsonObject &node : showingNamed(listing, name))
    if (role.isEmpty() || node.value("role").toString() == role) return node;
  return {};
}

QStringList showingTexts(const QByteArray &listing, const QString &name) {
  QStringList texts;
  for (const QJsonObject &node : showingNamed(listing, name))
    texts.append(node.value("text").toString());
  return texts;
}

}  // namespace vesk::test
