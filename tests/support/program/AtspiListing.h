#pragma once

// Reads what tests/support/atspi-control's "list" prints (one JSON object a line). Kept apart from
// VeskDriver.cpp, whose Xlib macros clash with Qt's JSON and URL headers.

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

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
  bool checked = false;
};

QList<AtspiNode> atspiNodes(const QByteArray &listing);

// Where a control shows, as tests/support/atspi-control's "place" prints it.
struct AtspiPlace {
  QRect frame;     // on the screen
  QString window;  // the title of the top-level window it is in
  bool operator==(const AtspiPlace &) const = default;
};
// Nothing when `output` is no place.
std::optional<AtspiPlace> atspiPlace(const QByteArray &output);

// The names of the showing controls of `role` (such as "list item"), in the listing's order.
QStringList showingControlsOfRole(const QByteArray &listing, const QString &role);
// The first showing control named `name`, of `role` (such as "list item") when one is given; a
// node that is not showing when none is.
AtspiNode showingControl(const QByteArray &listing, const QString &name, const QString &role = {});
// The texts of the showing controls named `name`, in the listing's order.
QStringList showingTexts(const QByteArray &listing, const QString &name);
// How many objects the listing names `name`, showing or not: a window hidden but not let go still
// counts.
int objectsNamed(const QByteArray &listing, const QString &name);

}  // namespace vesk::test
