#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace vesk {

// Several top-level windows that make one place to work in (an editor, its tool palette and its
// row of share buttons) joined into one Tab order: Tab on the last control of one window that Tab
// reaches goes to the first such control of the next window, which it activates; Shift+Tab on the
// first goes to the last of the one before; after the last window comes the first again. Windows
// that are hidden, take no focus or have no such control are passed over. A window takes part by
// calling moveFocus() from its focusNextPrevChild() (BorderlessWindow::setFocusChain does).
// GUI thread only.
class WindowFocusChain : public QObject {
  Q_OBJECT
 public:
  explicit WindowFocusChain(QObject *parent = nullptr) : QObject(parent) {}

  void setWindows(std::vector<QPointer<QWidget>> windows) { mWindows = std::move(windows); }

  // Tab (`forward`) or Shift+Tab in `window`: true when the focus went to another window of the
  // chain; false leaves the move to the window itself.
  bool moveFocus(QWidget &window, bool forward);

  // The controls of `window` that Tab reaches, in its focus order.
  static std::vector<QWidget *> tabStops(QWidget &window);

 private:
  std::vector<QPointer<QWidget>> mWindows;
};

}  // namespace vesk
