#pragma once

#include "sharing/ButtonModel.h"
#include "widgets/VeskButton.h"

class QDropEvent;

namespace vesk {

class DraggableStretchedView;

// A share button in the sharing setup's bar. A press, drag and release go to the bar, which tells
// a click (opens the editor) from a drag; a drag tears the button off the bar: it hides and a
// faded picture of it follows the pointer until it is dropped on the bar (moved) or the trash
// (deleted), or anywhere else (put back). The drag carries only kMimeType, which no other program
// takes. With the focus, the keys do the same: Return or Space edits it, Delete or Backspace
// deletes it (asking as the trash does), Ctrl or Alt with Left or Right moves it one slot. GUI
// thread.
class DraggableVeskButton : public VeskButton {
  Q_OBJECT
 public:
  static inline const QString kMimeType = QStringLiteral("application/x-vesk-share-button");
  enum class DragOutcome { None, Moved, Deleted };

  DraggableVeskButton(const ButtonModel &model, DraggableStretchedView &bar);

  ButtonModel buttonModel() const;
  // The model, its image and the tooltip "Edit '<name>'" (also its accessible name).
  void setButtonModel(const ButtonModel &model);

  // Starts the drag; `hotSpot` is where the pointer holds the button. Returns when it has ended.
  void tearButton(QPoint hotSpot);
  // The picture that follows the pointer.
  QPixmap snapshot();

  // Set by the drop target that took the button.
  void setDragOutcome(DragOutcome outcome) { mDragOutcome = outcome; }
  // The button a drag event carries when it is one of ours, else null.
  static DraggableVeskButton *draggedButton(const QDropEvent &event);

 protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  DraggableStretchedView &mBar;
  DragOutcome mDragOutcome = DragOutcome::None;
};

}  // namespace vesk
