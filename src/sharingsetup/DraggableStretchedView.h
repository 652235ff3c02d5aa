#pragma once

#include "sharingsetup/ButtonBarGeometry.h"
#include "widgets/StretchedImageView.h"

#include <QList>
#include <QPointer>

namespace vesk {

class ButtonBarSetupController;
class ButtonModel;
class DraggableVeskButton;
class NewButton;

// The sharing setup's bar of share buttons, New last: lays them out (ButtonBarGeometry), opens the
// editor on a click, reorders by dragging (or Ctrl+Left and Ctrl+Right) and deletes a button
// dropped on the trash (or Delete), each change reported to the window's controller. GUI thread.
class DraggableStretchedView : public StretchedImageView {
  Q_OBJECT
 public:
  explicit DraggableStretchedView(ButtonBarSetupController &parent,
                                  QWidget *parentWidget = nullptr);

  void addButton(DraggableVeskButton *button);
  void setNewButton(NewButton *button);
  // Shows the New button, lays out and asks the window for the bar's width.
  void doneAddingButtons();
  int buttonCount() const { return static_cast<int>(mButtonArray.size()); }
  const QList<DraggableVeskButton *> &buttonArray() const { return mButtonArray; }
  int indexOfButton(const DraggableVeskButton *button) const;
  // The bar's button showing `model` (first match), or null.
  DraggableVeskButton *buttonForModel(const ButtonModel &model) const;

  // Every button in the slot of its index, New after them, and Tab in that order; then the
  // window's width.
  void refreshButtonBar();
  void resizeParent();
  // While a button is dragged with its picture's left edge at `x`: opens a gap at the slot it
  // would drop into.
  void updateButtonLocations(double x);
  int destinationIndex() const { return mDestinationIndex; }

  // A button dropped on the trash, or Delete on it: asks first unless the user said not to ask
  // again.
  void deleteButton(DraggableVeskButton *button);
  // Removes the button and tells the window; the focus, when it was on the button, goes to the
  // one now in its slot (or the one before it, or New).
  void performDelete(DraggableVeskButton *button);
  // Ctrl+Left or Ctrl+Right on a button: moves it `step` slots, as a drag would, keeping the focus.
  void moveButtonBy(DraggableVeskButton *button, int step);
  // A drag that ended nowhere: every button back in its slot.
  void restoreTornButton();

  // From the buttons (bar coordinates).
  void mouseDown(DraggableVeskButton *button, QPoint position);
  void mouseDragged(QPoint position);
  void mouseUp(QPoint position);
  void buttonClicked(DraggableVeskButton *button);

 protected:
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;

 private:
  void placeButton(QWidget *button, int slot);
  // The button at `from` goes to `to`: the window is told, then the bar follows.
  void moveButton(int from, int to);

  ButtonBarSetupController &mParent;
  QList<DraggableVeskButton *> mButtonArray;  // children of the bar, in bar order
  QPointer<NewButton> mNewButton;
  QPoint mPressPoint;
  bool mPointStartedWithinButton = false;
  double mLastReceivedUpdateX = -1e9;
  QPointer<DraggableVeskButton> mButtonBeingDragged;
  int mDestinationIndex = -1;
  QPoint mHotSpot;  // where the pointer holds the dragged button
};

}  // namespace vesk
