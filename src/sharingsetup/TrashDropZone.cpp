/*
 * The trash can takes share-button drags. It opens its lid while one hovers and closes it on leave
 * or drop. It marks a dropped button Deleted so the drag's owner can act on it. The lid state
 * chooses between two named images drawn at the widget's device pixel ratio.
 */
#include "sharingsetup/TrashDropZone.h"

#include "core/Localization.h"
#include "sharingsetup/DraggableVeskButton.h"
#include "widgets/NamedImage.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

// The trash can's art (resources/sharing.qrc) is compiled into a static library; referencing its
// initialiser keeps the linker from dropping it.
static void initSharingArt() { Q_INIT_RESOURCE(sharing); }

namespace vesk {

// The static runs the resource initialiser once, on the first trash constructed. Q_INIT_RESOURCE
// sits in a global-scope function because it cannot be used inside a namespace.
TrashDropZone::TrashDropZone(QWidget *parent) : QWidget(parent) {
  static const bool artLoaded = (initSharingArt(), true);
  Q_UNUSED(artLoaded);
  setAcceptDrops(true);
  setFixedSize(kSize, kSize);
  setAccessibleName(localizedString("Trash", "Vesk"));
  setToolTip(accessibleName());
}

void TrashDropZone::setTrashIsClosed(bool closed) {
  mTrashIsClosed = closed;
  update();
}

void TrashDropZone::dragEnterEvent(QDragEnterEvent *event) {
  // Foreign drags are ignored, so the lid stays shut and no drop is offered.
  if (!DraggableVeskButton::draggedButton(*event)) {
    event->ignore();
    return;
  }
  setTrashIsClosed(false);
  event->acceptProposedAction();
}

void TrashDropZone::dragLeaveEvent(QDragLeaveEvent *) { setTrashIsClosed(true); }

void TrashDropZone::dropEvent(QDropEvent *event) {
  // The lid closes before the payload is checked, so it shuts for any drop.
  setTrashIsClosed(true);
  DraggableVeskButton *button = DraggableVeskButton::draggedButton(*event);
  if (!button) {
    event->ignore();
    return;
  }
  // The button reads this outcome once its drag ends.
  button->setDragOutcome(DraggableVeskButton::DragOutcome::Deleted);
  event->acceptProposedAction();
}

void TrashDropZone::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The image is loaded at the screen's pixel ratio and scaled smoothly into the 32-point square.
  const QImage image = NamedImage::load(
      mTrashIsClosed ? QStringLiteral("Trash_LidOn") : QStringLiteral("Trash_LidOff"),
      devicePixelRatioF());
  painter.drawImage(QRectF(rect()), image);
}

}  // namespace vesk
