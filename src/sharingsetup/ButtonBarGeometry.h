#pragma once

#include <QList>
#include <QRect>

namespace vesk {

// Where the sharing setup's bar puts its buttons, and which slot a dragged button would drop into.
// Bar coordinates, y down; buttons sit kMargin from the bar's left and bottom edges. Any thread.
class ButtonBarGeometry {
 public:
  static constexpr int kMaxButtons = 8;
  static constexpr int kMargin = 5;
  static constexpr int kStep = 45;
  static constexpr int kButtonWidth = 40;
  static constexpr int kButtonHeight = 22;
  static constexpr int kBarHeight = kButtonHeight + 2 * kMargin;
  static constexpr int kMinNewButtonSlot = 3;
  // A press moved less than this on both axes is a click, not a drag.
  static constexpr int kDeadZone = 3;

  // The frame of the button in `slot` (0-based).
  static QRect slotFrame(int slot) {
    return {kMargin + kStep * slot, kMargin, kButtonWidth, kButtonHeight};
  }
  // The New button's slot with `count` share buttons: never left of the fourth slot.
  static int newButtonSlot(int count) {
    return count > kMinNewButtonSlot ? count : kMinNewButtonSlot;
  }
  // The width the bar asks of its window.
  static int requestedWidth(int count);
  // Whether the pointer has moved by `delta` (points) from the press without leaving the dead zone.
  static bool withinDeadZone(QPointF delta);

  // The bar while a button is dragged: every other button's slot in bar order, the slot the dragged
  // one would drop into (`destinationIndex`, -1 when none), and the New button's slot.
  struct DragLayout {
    QList<int> slots;  // one per button; the dragged button's entry is -1
    int destinationIndex = -1;
    int newButtonSlot = kMinNewButtonSlot;
  };
  // `imageX` is the left edge of the dragged image in bar coordinates; `dragged` the dragged
  // button's index (-1: none, every button keeps its slot).
  static DragLayout dragLayout(int count, int dragged, double imageX);
};

}  // namespace vesk
