#pragma once

class QWidget;

namespace vesk {

// The parts every destination's setup pane shows the same way.
namespace SetupPaneParts {

// "Help": opens the page on setting up share buttons in the browser.
QWidget *makeHelpLink(QWidget *parent);

}  // namespace SetupPaneParts
}  // namespace vesk
