#pragma once

// Acting on the account window while it runs modally: the test schedules its steps before the
// run starts, and each runs from the window's own event loop once its condition holds.

#include <QString>
#include <QWidget>
#include <functional>

class QDialog;

namespace vesk {
class HostoraAccount;
}

namespace vesk::test {

// Runs `step` once `ready` holds, checking every 10 ms from whatever event loop is running.
void whenReady(std::function<bool()> ready, std::function<void()> step);

// The visible account window, if any.
HostoraAccount *visibleAccountWindow();

// The visible control of `type` with that accessible name inside `root`.
template <typename T>
T *control(QWidget *root, const QString &accessibleName) {
  for (T *found : root->findChildren<T *>())
    if (found->accessibleName() == accessibleName && found->isVisibleTo(root)) return found;
  return nullptr;
}

// Types into the visible field of that name, as a user would.
void type(QWidget *root, const QString &fieldName, const QString &text);

void press(QWidget *root, const QString &buttonName);

// The visible sheet with that object name over `window`.
QDialog *sheetNamed(QWidget *window, const QString &name);

}  // namespace vesk::test
