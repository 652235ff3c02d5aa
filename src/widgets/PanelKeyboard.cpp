/*
 * Moves a drawn focus mark along a list of buttons and presses the marked one, in reply to keys
 * handed over by another window. handleKey maps keys to steps, neighbour finds the next usable
 * button with wrap-around, and show moves the mark, clearing it on the previous button.
 */
#include "widgets/PanelKeyboard.h"

#include "widgets/VeskButton.h"

#include <QKeyEvent>

#include <algorithm>

namespace vesk {

void PanelKeyboard::setButtons(std::vector<QPointer<VeskButton>> buttons) {
  clear();
  mButtons = std::move(buttons);
}

bool PanelKeyboard::canTake(const VeskButton *button) const {
  // Visibility is judged against the button's own window, so a button still counts while that
  // window is hidden.
  return button != nullptr && button->isVisibleTo(button->window()) && button->isEnabled();
}

VeskButton *PanelKeyboard::current() const { return mCurrent; }

void PanelKeyboard::show(VeskButton *button) {
  if (button == mCurrent) return;
  if (mCurrent) mCurrent->setFocusShown(false);
  mCurrent = button;
  if (button != nullptr) button->setFocusShown(true);
}

void PanelKeyboard::showFirst() {
  const auto first = std::ranges::find_if(mButtons, [this](const auto &b) { return canTake(b); });
  show(first == mButtons.end() ? nullptr : first->data());
}

void PanelKeyboard::clear() { show(nullptr); }

VeskButton *PanelKeyboard::neighbour(int step) const {
  const int count = int(mButtons.size());
  if (count == 0) return nullptr;
  const auto at = std::ranges::find(mButtons, mCurrent);
  // Without a current button, forward starts at the first and backward at the last.
  int index = at == mButtons.end() ? (step > 0 ? -1 : count) : int(at - mButtons.begin());
  for (int tried = 0; tried < count; ++tried) {
    // Example: count 4, index 0, step -1 gives ((-1 % 4) + 4) % 4 = 3; the second modulo brings
    // the negative remainder back into range.
    index = ((index + step) % count + count) % count;
    if (canTake(mButtons[std::size_t(index)])) return mButtons[std::size_t(index)];
  }
  return nullptr;
}

bool PanelKeyboard::handleKey(const QKeyEvent &event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  switch (event.key()) {
    case Qt::Key_Tab:
      // Any modifier other than Shift leaves the key to the caller.
      if (modifiers & ~Qt::ShiftModifier) return false;
      show(neighbour(modifiers & Qt::ShiftModifier ? -1 : 1));
      return true;
    case Qt::Key_Backtab:
      show(neighbour(-1));
      return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Up:
      if (modifiers != Qt::NoModifier) return false;
      show(neighbour(event.key() == Qt::Key_Right || event.key() == Qt::Key_Down ? 1 : -1));
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (modifiers != Qt::NoModifier) return false;
      // A held key presses once.
      if (!event.isAutoRepeat()) {
        // A current button that became hidden or disabled is replaced by the first usable one
        // before pressing; when there is none, nothing is pressed.
        if (!canTake(mCurrent)) showFirst();
        if (VeskButton *pressed = mCurrent) pressed->click();
      }
      return true;
    default:
      return false;
  }
}

}  // namespace vesk
