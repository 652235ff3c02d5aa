/*
 * Judges whether a window title is one a person reads: blank titles fail, and so do single
 * identifier-like words that join parts with a lowercase-to-uppercase step or an underscore. It
 * also pulls each window's "name" out of a listing of one JSON object a line.
 */
#include "ReadableTitles.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace vesk::test {

std::optional<QString> unreadableTitle(const QString &title) {
  if (title.trimmed().isEmpty()) return QStringLiteral("no title");
  // One word joined from several ("UsagePermission", "usageDataPanel", "Bin_Window"): the name
  // the code knows the window by.
  static const QRegularExpression identifier(
      QStringLiteral(R"(^[A-Za-z][A-Za-z0-9_]*$)"));
  // Both patterns must match: "Settings" passes the first but not this one, so it is readable;
  // "Bin_Window" matches both.
  static const QRegularExpression joined(QStringLiteral(R"([a-z][A-Z]|_)"));
  if (identifier.match(title).hasMatch() && joined.match(title).hasMatch())
    return QStringLiteral("an internal name");
  return std::nullopt;
}

QStringList windowNamesOfListing(const QByteArray &listing) {
  QStringList names;
  for (const QByteArray &line : listing.split('\n')) {
    if (line.trimmed().isEmpty()) continue;
    // A line that is not a JSON object gives an empty name, which unreadableTitle then reports as
    // "no title".
    names.append(QJsonDocument::fromJson(line).object().value("name").toString());
  }
  return names;
}

}  // namespace vesk::test
