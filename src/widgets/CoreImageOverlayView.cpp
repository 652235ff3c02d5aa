/*
 * Bridges Qt mouse events to a subclass's point hooks and keeps the output image. Each press, move
 * and release calls the matching hook with the position, then asks the subclass to rebuild its
 * output, which setOutputImage stores and shows.
 */
#include "widgets/CoreImageOverlayView.h"

#include <QMessageBox>
#include <QMouseEvent>

namespace vesk {

CoreImageOverlayView::CoreImageOverlayView(QWidget *parent) : SampleCIView(parent) {
  // Tracking is on, so moves arrive without a pressed button and mouseMovedWithPoint hears
  // hovering too.
  setMouseTracking(true);
  setAttribute(Qt::WA_AcceptTouchEvents, false);
}

bool CoreImageOverlayView::prepare() {
  if (!checkForRequiredFilters()) {
    QMessageBox box(QMessageBox::Warning, tr("Required Filters Missing"),
                    tr("Required Filters Missing"), QMessageBox::Ok, this);
    box.setInformativeText(tr("Some Core Image filters required are missing"));
    box.exec();
    return false;
  }
  createFilters();
  return true;
}

void CoreImageOverlayView::setOutputImage(const QImage &image) {
  mOutputImage = image;
  setImage(image);
}

void CoreImageOverlayView::mousePressEvent(QMouseEvent *event) {
  mouseDownWithPoint(event->position());
  updateOutputImage();
}

void CoreImageOverlayView::mouseMoveEvent(QMouseEvent *event) {
  mouseMovedWithPoint(event->position());
  updateOutputImage();
}

void CoreImageOverlayView::mouseReleaseEvent(QMouseEvent *event) {
  mouseUpWithPoint(event->position());
  updateOutputImage();
}

}  // namespace vesk
