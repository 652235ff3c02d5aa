#pragma once

#include <QString>

class QFormLayout;
class QLineEdit;
class QToolButton;
class QWidget;

namespace vesk {

class ProfileViewControllerBase;

// The parts every destination's setup pane shows the same way.
namespace SetupPaneParts {

// The "Button Name" field with its label, added to `form`: it refuses a name longer than the
// panes allow, and each edit goes to the pane's name and to the button being edited, so the name
// carries across panes. The pane shows its name in it with setText().
QLineEdit *addButtonNameField(QFormLayout &form, ProfileViewControllerBase &pane);
// The share button as it will look: the destination's button image.
QToolButton *makePreviewButton(const QString &imageName, QWidget *parent);
// "Help": opens the page on setting up share buttons in the browser.
QWidget *makeHelpLink(QWidget *parent);

}  // namespace SetupPaneParts
}  // namespace vesk
