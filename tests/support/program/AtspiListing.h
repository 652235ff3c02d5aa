#pragma once

// Reads what tests/support/atspi-control's "list" prints (one JSON object a line). Kept apart from
// VeskDriver.cpp, whose Xlib macros clash with Qt's JSON and URL headers.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace vesk::test {

// The names of the showing controls of `role` (such as "list item"), in the listing's order.
QStringList showingControlsOfRole(const QByteArray &listing, const QString &role);
// What the listing says of the first showing control named `name`, of `role` (such as "list
// item") when one is given; empty when none shows.
QJsonObject showingControl(const QByteArray &listing, const QString &name,
                           const QString &role = {});
// The texts of the showing controls named `name`, in the listing's order.
QStringList showingTexts(const QByteArray &listing, const QString &name);

}  // namespace vesk::test
