#pragma once

// What a window's title must be for a person to read it, in a window list, a task switcher or a
// screen reader: checked over every top-level window a program test opens (VeskDriver). Kept apart
// from VeskDriver.cpp, whose Xlib macros clash with Qt's JSON headers.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace vesk::test {

// Why `title` is no title a person reads ("no title", "an internal name"); nothing when it is one.
std::optional<QString> unreadableTitle(const QString &title);

// The names of the top-level windows in what tests/support/atspi-control's "windows" prints.
QStringList windowNamesOfListing(const QByteArray &listing);

}  // namespace vesk::test
