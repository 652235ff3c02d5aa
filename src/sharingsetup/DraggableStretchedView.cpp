/*
 * Keeps the bar's buttons in a list in bar order and places each one in its slot from
 * ButtonBarGeometry, with New in the slot after them. The buttons forward their mouse events here.
 * A press arms a candidate. Movement past the dead zone over a button tears it into a QDrag. A
 * release with no drag clicks it. During a drag, dragMoveEvent reflows the other buttons around a
 * gap and records the destination, and a drop there moves the button, telling the controller
 * first. Deletion asks unless suppressed, then reports the model and its old index. Each change
 * ends in refreshButtonBar, which also asks the window to resize.
 */
#include "sharingsetup/DraggableStretchedView.h"

#include "core/Localization.h"
#include "platform/UserDefaults.h"
#include "sharingsetup/ButtonBarSetupController.h"
#include "sharingsetup/DraggableVeskButton.h"
#include "sharingsetup/NewButton.h"
#include "sharingsetup/SharingSetup.h"
#include "widgets/NamedImage.h"
#include "widgets/WindowTitles.h"

#include <QCheckBox>
#include <QDragMoveEvent>
#include <QMessageBox>
#include <QPushButton>

namespace vesk {

DraggableStretchedView::DraggableStretchedView(ButtonBarSetupController &parent,
                                               QWidget *parentWidget)
    : StretchedImageView(parentWidget), mParent(parent) {
  setTheImage(NamedImage::load(QStringLiteral("ShareCancel")));
  setAcceptDrops(true);
  setFixedHeight(ButtonBarGeometry::kBarHeight);
  setAccessibleName(localizedString("Share Buttons", "Vesk"));
}

void DraggableStretchedView::addButton(DraggableVeskButton *button) {
  // The list, not the child order, decides each button's slot.
  button->setParent(this);
  mButtonArray.append(button);
  button->show();
}

void DraggableStretchedView::setNewButton(NewButton *button) { mNewButton = button; }

// New is shown only here, once all buttons are added; refreshButtonBar then places it at
// newButtonSlot(count).
void DraggableStretchedView::doneAddingButtons() {
  if (mNewButton) {
    mNewButton->setParent(this);
    mNewButton->show();
  }
  refreshButtonBar();
}

int DraggableStretchedView::indexOfButton(const DraggableVeskButton *button) const {
  // The const_cast only fits QList::indexOf. A button that is not in the bar gives -1.
  return static_cast<int>(mButtonArray.indexOf(const_cast<DraggableVeskButton *>(button)));
}

DraggableVeskButton *DraggableStretchedView::buttonForModel(const ButtonModel &model) const {
  for (DraggableVeskButton *button : mButtonArray) {
    // If several buttons match, the earliest one in bar order is returned.
    if (button->buttonModel().matches(model)) return button;
  }
  return nullptr;
}

void DraggableStretchedView::placeButton(QWidget *button, int slot) {
  // Bar coordinates are y down; the buttons keep the same margin from the bottom edge.
  QRect frame = ButtonBarGeometry::slotFrame(slot);
  // With a height of 40 and a margin of 4, each bottom edge sits at y=35, leaving rows 36–39
  // clear.
  frame.moveBottom(height() - 1 - ButtonBarGeometry::kMargin);
  button->setGeometry(frame);
}

void DraggableStretchedView::refreshButtonBar() {
  for (int i = 0; i < buttonCount(); ++i) placeButton(mButtonArray.at(i), i);
  if (mNewButton) placeButton(mNewButton, ButtonBarGeometry::newButtonSlot(buttonCount()));
  // Tab follows the bar, not the order the buttons were made in, and so do assistive tools, which
  // list a widget's children in the order raise() leaves them.
  QWidget *previous = nullptr;
  for (DraggableVeskButton *button : mButtonArray) {
    if (previous) setTabOrder(previous, button);
    button->raise();
    previous = button;
  }
  if (mNewButton) {
    if (previous) setTabOrder(previous, mNewButton);
    mNewButton->raise();
  }
  update();
  // Every refresh asks for the window width, so adding or removing buttons resizes the window.
  resizeParent();
}

void DraggableStretchedView::resizeParent() {
  mParent.resizeViewAndWindow(ButtonBarGeometry::requestedWidth(buttonCount()));
}

void DraggableStretchedView::updateButtonLocations(double x) {
  // Repeated drag events at the same x are skipped. Resetting to -1e9 makes sure the first
  // position of each drag is handled.
  if (x == mLastReceivedUpdateX) return;
  mLastReceivedUpdateX = x;
  // The dragged button's index is given so the layout leaves its old slot out. A button with a
  // negative slot is left where it is.
  const int dragged = mButtonBeingDragged ? indexOfButton(mButtonBeingDragged) : -1;
  const ButtonBarGeometry::DragLayout layout =
      ButtonBarGeometry::dragLayout(buttonCount(), dragged, x);
  // dropEvent reads this destination when the button is released over the bar.
  mDestinationIndex = layout.destinationIndex;
  for (int i = 0; i < buttonCount(); ++i) {
    if (layout.slots.at(i) >= 0) placeButton(mButtonArray.at(i), layout.slots.at(i));
  }
  if (mNewButton) placeButton(mNewButton, layout.newButtonSlot);
  update();
}

void DraggableStretchedView::deleteButton(DraggableVeskButton *button) {
  // The bar as it was (no gap) while the user decides.
  refreshButtonBar();
  UserDefaults &defaults = mParent.defaults();
  // When the user chose not to be asked, the button is deleted at once.
  if (defaults.boolForKey(SharingSetup::kDontShowDeleteKey)) {
    performDelete(button);
    mButtonBeingDragged = nullptr;
    refreshButtonBar();
    return;
  }
  // open() returns at once and the answer is handled in the finished handler. The bar stays as
  // refreshed above until then.
  auto *alert = new QMessageBox(mParent.window());
  WindowTitles::name(*alert, QStringLiteral("DeleteButtonAlert"),
                     localizedString("Delete Button", "Vesk"));
  alert->setIcon(QMessageBox::Warning);
  alert->setText(localizedString("Delete Button", "Vesk"));
  alert->setInformativeText(
      localizedString("Are you sure you want to permanently delete this button?", "Vesk"));
  QPushButton *deleteChoice =
      alert->addButton(localizedString("Delete", "Vesk"), QMessageBox::AcceptRole);
  alert->addButton(localizedString("Cancel", "Common"), QMessageBox::RejectRole);
  alert->setDefaultButton(deleteChoice);
  auto *suppress = new QCheckBox(localizedString("Don't show this again", "Vesk"));
  alert->setCheckBox(suppress);
  alert->setWindowModality(Qt::WindowModal);
  alert->setAttribute(Qt::WA_DeleteOnClose);
  // The button may be gone before the box closes. The guard then skips the delete but still
  // restores the bar.
  QPointer<DraggableVeskButton> target = button;
  connect(alert, &QMessageBox::finished, this, [this, alert, deleteChoice, suppress, target] {
    // The box counts only with "Delete".
    if (alert->clickedButton() == deleteChoice && target) {
      performDelete(target);
      if (suppress->isChecked()) {
        // "Don't show again" is saved only when the user deletes, not when they cancel.
        mParent.defaults().setBool(true, SharingSetup::kDontShowDeleteKey);
        mParent.defaults().synchronize();
      }
    }
    mButtonBeingDragged = nullptr;
    refreshButtonBar();
  });
  alert->open();
}

void DraggableStretchedView::performDelete(DraggableVeskButton *button) {
  const int index = indexOfButton(button);
  // A button not in the bar, such as one already removed, is ignored.
  if (index < 0) return;
  // The model is copied before the button is scheduled for deletion.
  const ButtonModel model = button->buttonModel();
  // The window's focus stays with the button while the question is up.
  const bool hadFocus = window()->focusWidget() == button;
  mButtonArray.removeAt(index);
  button->hide();
  // deleteLater rather than delete, because this can run inside the button's own keyPressEvent or
  // tearButton.
  button->deleteLater();
  refreshButtonBar();
  if (hadFocus) {
    // With buttons A B C, deleting B (index 1) focuses C, which now holds index 1. Deleting C
    // (index 2, count 2) focuses B, the last. Deleting the only button focuses New.
    QWidget *next = index < buttonCount() ? mButtonArray.at(index)
                    : buttonCount() > 0   ? mButtonArray.last()
                                          : static_cast<QWidget *>(mNewButton.data());
    if (next) next->setFocus(Qt::OtherFocusReason);
    // The question that went may have left no window with the keys (no window manager gives them
    // back): they come back here.
    window()->activateWindow();
  }
  // The controller gets the index the button had before removal.
  mParent.deleteButton(model, index);
}

void DraggableStretchedView::moveButtonBy(DraggableVeskButton *button, int step) {
  const int from = indexOfButton(button);
  const int to = from + step;
  // Moves past either end are ignored: Ctrl+Left on the first button gives to = -1.
  if (from < 0 || to < 0 || to >= buttonCount() || to == from) return;
  moveButton(from, to);
}

void DraggableStretchedView::moveButton(int from, int to) {
  // The controller is told before the list changes, so it sees from and to in the old order.
  mParent.move(mButtonArray.at(from)->buttonModel(), from, to);
  mButtonArray.move(from, to);
  refreshButtonBar();
}

void DraggableStretchedView::restoreTornButton() {
  mButtonBeingDragged = nullptr;
  // x is reset so the next drag's first position is handled.
  mLastReceivedUpdateX = -1e9;
  refreshButtonBar();
}

void DraggableStretchedView::mouseDown(DraggableVeskButton *button, QPoint position) {
  // A press only arms the drag. mouseDragged decides whether it starts.
  mPointStartedWithinButton = true;
  mPressPoint = position;
  mButtonBeingDragged = button;
}

void DraggableStretchedView::mouseDragged(QPoint position) {
  if (!mPointStartedWithinButton || !mButtonBeingDragged) return;
  // Small movement within the dead zone keeps the press a click.
  if (ButtonBarGeometry::withinDeadZone(position - mPressPoint)) return;
  // The pointer, in bar coordinates, must still be over a bar button for the drag to begin.
  if (!qobject_cast<DraggableVeskButton *>(childAt(position))) return;
  DraggableVeskButton *button = mButtonBeingDragged;
  button->setDown(false);
  mPointStartedWithinButton = false;
  // The hot spot is the press's offset inside the button. A press at x=130 on a button at x=120
  // gives 10, so a pointer at x=200 puts the picture's left edge at 190 in dragMoveEvent.
  mHotSpot = mPressPoint - button->pos();
  mLastReceivedUpdateX = -1e9;
  // The drag runs in a nested loop; tearButton returns only after the drop or cancel.
  button->tearButton(mHotSpot);
}

void DraggableStretchedView::mouseUp(QPoint position) {
  // Once a drag has begun the flag is false, so its release gives no click.
  if (!mPointStartedWithinButton) return;
  mPointStartedWithinButton = false;
  DraggableVeskButton *button = mButtonBeingDragged;
  mButtonBeingDragged = nullptr;
  if (!button) return;
  button->setDown(false);
  // Released away from the button (moved off it before a drag began): no click.
  if (button->geometry().contains(position)) button->click();
}

void DraggableStretchedView::buttonClicked(DraggableVeskButton *button) {
  mParent.handleButtonClick(button);
}

void DraggableStretchedView::dragEnterEvent(QDragEnterEvent *event) {
  // Only drags carrying the button format whose source is a bar button are accepted.
  if (!DraggableVeskButton::draggedButton(*event)) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
}

void DraggableStretchedView::dragMoveEvent(QDragMoveEvent *event) {
  if (!DraggableVeskButton::draggedButton(*event)) {
    event->ignore();
    return;
  }
  updateButtonLocations(event->position().x() - mHotSpot.x());
  event->acceptProposedAction();
}

void DraggableStretchedView::dropEvent(QDropEvent *event) {
  DraggableVeskButton *button = DraggableVeskButton::draggedButton(*event);
  const int index = button ? indexOfButton(button) : -1;
  // Dropped where it was: refused, and it goes back.
  if (!button || button != mButtonBeingDragged || index < 0 || mDestinationIndex < 0 ||
      index == mDestinationIndex) {
    // An ignored drop leaves the outcome None, so tearButton calls restoreTornButton.
    event->ignore();
    return;
  }
  // The drag is cleared first, so the refresh inside moveButton sees no drag.
  mButtonBeingDragged = nullptr;
  // Moved tells tearButton the bar already handled the drop, so it neither restores nor deletes.
  button->setDragOutcome(DraggableVeskButton::DragOutcome::Moved);
  event->acceptProposedAction();
  moveButton(index, mDestinationIndex);
}

}  // namespace vesk
