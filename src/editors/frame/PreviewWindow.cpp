/*
 * Sets up the editor's borderless window, listed in the taskbar and transparent where composited,
 * whose shape follows a stretched frame image. The frame view is kept beneath every other child
 * and covers the whole window after each resize. Activation changes go to an optional handler
 * before the base class handles the event.
 */
#include "editors/frame/PreviewWindow.h"

#include "editors/EditorArt.h"
#include "widgets/StretchedImageView.h"

#include <QEvent>

namespace vesk {

PreviewWindow::PreviewWindow(const QString &windowName)
    : ResizeableBorderlessWindow(QRectF(), windowName) {
  setListedInTaskbar(true);  // the editor is a window the user switches to
  makeTransparent(Transparency::TransparentWhereComposited);
  setShapeSource(ShapeSource::Frame);  // the frame image is the outline
  mFrameView = new StretchedImageView(this);
  mFrameView->setObjectName(QStringLiteral("PreviewWindowFrame"));
  mFrameView->setSliceTop(26, 308, 86, 20);
  mFrameView->setTheImage(EditorArt::image(QStringLiteral("ImageEditorBackground")));
  // Lowering keeps the frame image behind the editor's other child widgets.
  mFrameView->lower();
}

void PreviewWindow::resizeEvent(QResizeEvent *event) {
  mFrameView->setGeometry(rect());
  ResizeableBorderlessWindow::resizeEvent(event);
}

void PreviewWindow::changeEvent(QEvent *event) {
  // Only activation changes reach the handler, and only when one is set.
  if (event->type() == QEvent::ActivationChange && mActivation) {
    mActivation(isActiveWindow());
  }
  ResizeableBorderlessWindow::changeEvent(event);
}

}  // namespace vesk
