#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace vesk {

// What the widget kit tells assistive tools (screen readers over AT-SPI) beyond Qt's own
// interfaces, installed once for the whole program:
//
// - Every top-level window that is no dialog or menu of Qt's own is exposed with a window role, not
//   as a "filler": a window, a dialog (Qt::Dialog and Qt::Sheet windows), an alert, a notification
//   (the toasts) or a tooltip (Qt::ToolTip windows), as setWindowRole() or its window type says.
// - A label shows its text to assistive tools whatever accessible name it carries: a label named
//   for what it stands for ("Test Result") exposes what it shows ("Settings look good.") as its
//   description, unless the program gave it a description of its own. Its buddy is labelled by it.
// - A HyperlinkTextField is a link that the standard press action follows.
// - A scroll area of no more specific Qt class exposes what Qt's own interface does, and answers
//   for a child it no longer has (a scroll bar hidden since a tool counted) with none.
//
// GUI thread only.
namespace WidgetAccessibility {

enum class WindowRole { Window, Dialog, Alert, Notification, ToolTip };

// Installs the interfaces above (once; later calls do nothing). Qt keeps the interface it made
// first for an object (a label's first text asks for one), so the application installs them
// before it makes a widget; WindowTitles::name, which every window goes through, installs them too.
void install();

// The role `window` is exposed with from now on; a window that never gets one is a Dialog when its
// type is Qt::Dialog or Qt::Sheet, a ToolTip when it is Qt::ToolTip, else a Window.
void setWindowRole(QWidget &window, WindowRole role);

// A label's text as a person reads it: rich text without its markup, mnemonic ampersands gone.
QString shownText(const QLabel &label);

}  // namespace WidgetAccessibility
}  // namespace vesk
