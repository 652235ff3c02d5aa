#pragma once

#include <QPointer>

#include <vector>

class QKeyEvent;

namespace vesk {

class VeskButton;

// The keys of a button panel whose window never takes the keyboard focus (the capture-type panel
// beside the region selector, which keeps the keys): the window the user works in hands them over.
// Tab, Shift+Tab and the arrow keys move the shown focus along the panel's buttons, in the order
// given, skipping hidden and disabled ones and wrapping at the ends; Return, Enter and Space press
// the button shown. No widgets of its own. GUI thread only.
class PanelKeyboard {
 public:
  PanelKeyboard() = default;
  PanelKeyboard(const PanelKeyboard &) = delete;
  PanelKeyboard &operator=(const PanelKeyboard &) = delete;

  void setButtons(std::vector<QPointer<VeskButton>> buttons);
  // Shows the focus on the first button that can be pressed (none when no button can).
  void showFirst();
  // No focus shown (the panel closes).
  void clear();
  // Takes a key handed over: true when it was one of the panel's.
  bool handleKey(const QKeyEvent &event);
  // The button shown with the focus, or nullptr.
  VeskButton *current() const;

 private:
  bool canTake(const VeskButton *button) const;
  void show(VeskButton *button);
  // The next button that can be pressed after (`step` 1) or before (-1) the current one.
  VeskButton *neighbour(int step) const;

  std::vector<QPointer<VeskButton>> mButtons;
  QPointer<VeskButton> mCurrent;
};

}  // namespace vesk
