#include "widgets/ToolPaletteWindow.h"

#include "widgets/NamedImage.h"
#include "widgets/StretchedImageView.h"

#include <QResizeEvent>

namespace vesk {

ToolPaletteWindow::ToolPaletteWindow(const QString &windowName, QWidget *parent)
    : BorderlessWindow({}, windowName, parent), mFrameView(new StretchedImageView(this)) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowFlag(Qt::WindowDoesNotAcceptFocus);
  setFocusPolicy(Qt::NoFocus);
  // Qt shows tool tips only in the active window, and the window the user works in (the editor,
  // the region selector) stays the active one while the pointer rests on the panel.
  setAttribute(Qt::WA_AlwaysShowToolTips);
  makeTransparent(Transparency::Transparent);
  setShapeSource(ShapeSource::Frame);  // the frame image is the outline
  mFrameView->setSliceTop(20, 10, 10, 10);
  mFrameView->setTheImage(NamedImage::load(QStringLiteral("ToolsSideBar"), devicePixelRatioF()));
  mFrameView->setObjectName(QStringLiteral("frameView"));
}

void ToolPaletteWindow::setTheImage(const QImage &image) { mFrameView->setTheImage(image); }

void ToolPaletteWindow::setSliceTop(double top, double left, double bottom, double right) {
  mFrameView->setSliceTop(top, left, bottom, right);
  mFrameView->setTheImage(mFrameView->theImage());
}

QWidget *ToolPaletteWindow::frameView() const {
  return mContainerView ? mContainerView.data() : static_cast<QWidget *>(mFrameView);
}

void ToolPaletteWindow::setContainerView(QWidget *container) { mContainerView = container; }

void ToolPaletteWindow::sizeToFrameView() {
  const QSize size = frameView()->size();
  if (!size.isEmpty()) resize(size);
}

void ToolPaletteWindow::resizeEvent(QResizeEvent *event) {
  BorderlessWindow::resizeEvent(event);
  mFrameView->setGeometry(rect());
  mFrameView->lower();
}

}  // namespace vesk
