#pragma once

#include <QString>

class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace vesk {

class ProfileViewControllerBase;

// Rows the setup panes of the web destinations that keep their uploads in the hosting service's
// account (Facebook, Twitter) lay out the same way; the account row is the hosting destination's
// own. GUI thread.
namespace PaneRows {

// "Button name:" with its field, which refuses a name longer than the panes allow and hands each
// edit to `pane`, and the button's image `imageName` as its preview; added to `layout` of `view`.
QLineEdit *addButtonNameRow(QVBoxLayout &layout, QWidget *view, ProfileViewControllerBase &pane,
                            const QString &imageName);

}  // namespace PaneRows
}  // namespace vesk
