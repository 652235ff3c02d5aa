#pragma once

#include <QString>

class QWidget;

namespace vesk {

// Every top-level window has two names: its object name, the internal one that scripts and tests
// look it up by (QObject::findChild, AT-SPI object ids), and a title a person reads, which the
// window manager, task switchers and screen readers show. Any thread (pure functions).
namespace WindowTitles {

// The title a person reads for the window whose object name is `objectName` ("ButtonBarSetup" ->
// "Sharing Setup"). A name the table does not hold becomes its words ("FooBarWindow" -> "Foo
// bar window"), never the bare internal name; name() logs it, since such words read poorly.
QString readableTitle(const QString &objectName);

// Sets `window`'s object name to `objectName` and its title to readableTitle(objectName). GUI
// thread.
void name(QWidget &window, const QString &objectName);
// The same with a title its owner gives, for windows one object name serves in the words of
// several services (a destination's sign-in window); an empty `title` is readableTitle(objectName).
void name(QWidget &window, const QString &objectName, const QString &title);

}  // namespace WindowTitles
}  // namespace vesk
