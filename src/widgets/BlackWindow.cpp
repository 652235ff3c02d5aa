/*
 * A transparent borderless window covered entirely by a StretchedImageView that shows the
 * "blackback" image with 10-point slices. The image is loaded at the window's device pixel ratio,
 * and the view is resized along with the window.
 */
#include "widgets/BlackWindow.h"

#include "widgets/NamedImage.h"
#include "widgets/StretchedImageView.h"

namespace vesk {

BlackWindow::BlackWindow(const QRectF &contentRect, const QString &windowName, QWidget *parent)
    : BorderlessWindow(contentRect, windowName, parent), mFrameView(new StretchedImageView(this)) {
  makeTransparent(Transparency::Transparent);
  mFrameView->setSliceTop(10, 10, 10, 10);
  mFrameView->setTheImage(NamedImage::load(QStringLiteral("blackback"), devicePixelRatioF()));
  mFrameView->setGeometry(rect());
}

void BlackWindow::resizeEvent(QResizeEvent *event) {
  BorderlessWindow::resizeEvent(event);
  mFrameView->setGeometry(rect());
}

}  // namespace vesk
