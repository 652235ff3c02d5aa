/*
 * Bar button that keeps a ButtonModel as its model object and takes its image, tooltip and
 * accessible name from it. Its mouse events go to the bar in bar coordinates, and the bar decides
 * between a click and a drag. When the bar starts a drag, tearButton hides the button, runs a
 * QDrag with a faded picture, then acts on the outcome recorded during the drop. Keys delete or
 * move the button through the bar.
 */
#include "sharingsetup/DraggableVeskButton.h"

#include "core/Localization.h"
#include "sharingsetup/DraggableStretchedView.h"
#include "widgets/NamedImage.h"

#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace vesk {

DraggableVeskButton::DraggableVeskButton(const ButtonModel &model, DraggableStretchedView &bar)
    : VeskButton(&bar), mBar(bar) {
  setButtonModel(model);
  setTag(1);
  setAccessibleDescription(localizedString(
      "Return edits the button, Delete deletes it, Ctrl+Left and Ctrl+Right move it.", "Vesk"));
  connect(this, &QAbstractButton::clicked, this, [this] { mBar.buttonClicked(this); });
}

ButtonModel DraggableVeskButton::buttonModel() const {
  const auto *model = std::any_cast<ButtonModel>(&modelObject());
  // A model object that is not a ButtonModel gives a default ButtonModel.
  return model ? *model : ButtonModel();
}

void DraggableVeskButton::setButtonModel(const ButtonModel &model) {
  setModelObject(model);
  // A stored icon path names the image by its last component.
  const QString imageName = QFileInfo(model.iconPath()).fileName();
  setImage(QPixmap::fromImage(NamedImage::load(imageName, devicePixelRatioF())));
  const QString tooltip =
      localizedString("Edit '%@'", "Vesk").replace(QStringLiteral("%@"), model.name());
  setToolTip(tooltip);
  setAccessibleName(tooltip);
}

QPixmap DraggableVeskButton::snapshot() {
  const QPixmap picture = grab();
  QPixmap faded(picture.size());
  faded.setDevicePixelRatio(picture.devicePixelRatio());
  faded.fill(Qt::transparent);
  QPainter painter(&faded);
  // Source mode with opacity 0.65 writes the picture at 65% over the transparent fill instead of
  // blending onto it.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.setOpacity(0.65);
  painter.drawPixmap(0, 0, picture);
  return faded;
}

void DraggableVeskButton::tearButton(QPoint hotSpot) {
  auto *drag = new QDrag(this);
  auto *mime = new QMimeData;
  // The payload is empty: the format alone marks the drag, and draggedButton finds the button
  // through the event's source.
  mime->setData(kMimeType, {});
  drag->setMimeData(mime);
  drag->setPixmap(snapshot());
  drag->setHotSpot(hotSpot);
  // The outcome is reset before every drag so a stale one is never acted on.
  mDragOutcome = DragOutcome::None;
  // The button is hidden during the blocking exec so its slot can show as a gap, then shown again
  // once the drag ends.
  hide();
  drag->exec(Qt::MoveAction, Qt::MoveAction);
  show();
  switch (mDragOutcome) {
    case DragOutcome::Moved:
      break;
    case DragOutcome::Deleted:
      mBar.deleteButton(this);
      break;
    case DragOutcome::None:
      mBar.restoreTornButton();
      break;
  }
}

DraggableVeskButton *DraggableVeskButton::draggedButton(const QDropEvent &event) {
  if (!event.mimeData() || !event.mimeData()->hasFormat(kMimeType)) return nullptr;
  // A missing source or one that is not a bar button gives null.
  return qobject_cast<DraggableVeskButton *>(event.source());
}

void DraggableVeskButton::mousePressEvent(QMouseEvent *event) {
  // Only the left button arms a press; the base class's press handling is not called.
  if (event->button() != Qt::LeftButton) return;
  setDown(true);
  mBar.mouseDown(this, mapTo(&mBar, event->position().toPoint()));
}

void DraggableVeskButton::mouseMoveEvent(QMouseEvent *event) {
  mBar.mouseDragged(mapTo(&mBar, event->position().toPoint()));
}

void DraggableVeskButton::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  mBar.mouseUp(mapTo(&mBar, event->position().toPoint()));
}

void DraggableVeskButton::keyPressEvent(QKeyEvent *event) {
  // The keypad bit is masked off, so the keypad's arrow keys count too.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const int key = event->key();
  if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && modifiers == Qt::NoModifier) {
    mBar.deleteButton(this);
    return;
  }
  if ((key == Qt::Key_Left || key == Qt::Key_Right) &&
      (modifiers == Qt::ControlModifier || modifiers == Qt::AltModifier)) {
    mBar.moveButtonBy(this, key == Qt::Key_Left ? -1 : 1);
    return;
  }
  // Other keys get the base button's handling.
  VeskButton::keyPressEvent(event);
}

}  // namespace vesk
