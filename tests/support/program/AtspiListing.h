#pragma once

// Reads what tests/support/atspi-control's "list" prints (one JSON object a line). Kept apart from
// VeskDriver.cpp, whose Xlib macros clash with Qt's JSON and URL headers.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vesk::test {

// One control of the listing, as a screen reader knows it.
struct AtspiNode {
  QString role;
  QString name;
  QString description;
  QString text;
  QString window;  // the top-level window it is in
  QStringList actions;
  bool enabled = false;
  bool showing = false;
  bool focused = false;
  bool selected = false;
};

QList<AtspiNode> atspiNodes(const QByteArray &listing);

// The names of the showing controls of `role` (such as "list item"), in the listing's order.
QStringList showingControlsOfRole(const QByteArray &listing, const QString &role);

}  // namespace vesk::test
