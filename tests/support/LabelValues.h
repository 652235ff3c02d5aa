#pragma once

// The check that every window a test brings up leaves no shown value unread: a screen reader reads
// a label by its accessible name, description and text, so whatever the label shows must be among
// them.

#include <QStringList>

namespace vesk::test {

// Every label (a QLabel or one of its kind) showing in a visible top-level window of this process
// whose shown text (without markup) is missing from its accessible name, description and text,
// each as "window: 'shown' (name 'x', description 'y')". Empty when a screen reader can read all.
// The labels' interfaces are made anew from the factories installed now (the program installs its
// own at start; a test installs them before it checks).
QStringList labelsHidingTheirText();

}  // namespace vesk::test
