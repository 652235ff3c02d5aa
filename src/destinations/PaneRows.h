#pragma once

class QFormLayout;
class QLineEdit;
class QWidget;

namespace vesk {

class ProfileViewControllerBase;

// Rows every destination's setup pane lays out the same way. GUI thread.
namespace PaneRows {

// The "Button Name" row, added to `form` of the pane's `view`: the label, the field and at its
// right the destination's button image as the preview. Made in `view` at once, so the name comes
// first in the Tab order of a pane that begins with it. The field never holds more than the panes' name length, however
// its text arrives (typed, pasted, set by an assistive tool or shown by the pane), so what it shows
// is what the button is saved with. It shows each name `pane` sets, and each change the user makes
// becomes the pane's name and the edited button's, which the editor carries to the next pane.
QLineEdit *addButtonNameRow(QFormLayout &form, QWidget *view, ProfileViewControllerBase &pane);

}  // namespace PaneRows
}  // namespace vesk
