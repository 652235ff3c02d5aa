/*
 * Parses the script's output, one JSON object per line, into AtspiNode and AtspiPlace values, and
 * filters nodes by name, role and whether they are showing.
 */
#include "AtspiListing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vesk::test {

QList<AtspiNode> atspiNodes(const QByteArray &listing) {
  QList<AtspiNode> nodes;
  for (const QByteArray &line : listing.split('\n')) {
    const QJsonObject node = QJsonDocument::fromJson(line).object();
    // Blank lines and lines that are not a JSON object parse to an empty object and are skipped.
    // Missing fields read as empty strings or false.
    if (node.isEmpty()) continue;
    AtspiNode read;
    read.role = node.value("role").toString();
    read.name = node.value("name").toString();
    read.description = node.value("description").toString();
    read.text = node.value("text").toString();
    read.window = node.value("window").toString();
    for (const QJsonValue &action : node.value("actions").toArray()) read.actions << action.toString();
    read.enabled = node.value("enabled").toBool();
    read.showing = node.value("showing").toBool();
    read.focused = node.value("focused").toBool();
    read.selected = node.value("selected").toBool();
    read.checked = node.value("checked").toBool();
    nodes << read;
  }
  return nodes;
}

std::optional<AtspiPlace> atspiPlace(const QByteArray &output) {
  const QJsonObject place = QJsonDocument::fromJson(output.trimmed()).object();
  // Missing coordinates read as 0; only a missing or non-string window rejects the place.
  if (place.isEmpty() || !place.value("window").isString()) return std::nullopt;
  return AtspiPlace{QRect(place.value("x").toInt(), place.value("y").toInt(),
                          place.value("width").toInt(), place.value("height").toInt()),
                    place.value("window").toString()};
}

QStringList showingControlsOfRole(const QByteArray &listing, const QString &role) {
  QStringList names;
  for (const AtspiNode &node : atspiNodes(listing)) {
    if (node.role == role && node.showing) names.append(node.name);
  }
  return names;
}

AtspiNode showingControl(const QByteArray &listing, const QString &name, const QString &role) {
  for (const AtspiNode &node : atspiNodes(listing)) {
    // An empty `role` matches any role. The first match in listing order wins, and a default
    // AtspiNode is returned when nothing matches.
    if (node.name == name && node.showing && (role.isEmpty() || node.role == role)) return node;
  }
  return {};
}

QStringList showingTexts(const QByteArray &listing, const QString &name) {
  QStringList texts;
  for (const AtspiNode &node : atspiNodes(listing)) {
    if (node.name == name && node.showing) texts.append(node.text);
  }
  return texts;
}

int objectsNamed(const QByteArray &listing, const QString &name) {
  int count = 0;
  for (const QByteArray &line : listing.split('\n')) {
    // Counts every object with that name, showing or not. With an empty `name`, lines without a
    // name, blank ones included, count too.
    if (QJsonDocument::fromJson(line).object().value("name").toString() == name) ++count;
  }
  return count;
}

}  // namespace vesk::test
