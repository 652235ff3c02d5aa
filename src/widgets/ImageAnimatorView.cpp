/*
 * Fills a borderless overlay window with one image, stretched to cover it; moving and fading are
 * passed straight to that window.
 */
#include "widgets/ImageAnimatorView.h"

#include "widgets/BorderlessWindow.h"

#include <QPainter>

namespace vesk {

ImageAnimatorView::ImageAnimatorView(BorderlessWindow &window) : QWidget(&window), mWindow(window) {
  setObjectName(QStringLiteral("ImageAnimatorView"));
}

void ImageAnimatorView::setImage(const QImage &image) {
  mImage = image;
  update();
}

void ImageAnimatorView::setRect(const QRectF &rect) {
  mRect = rect;
  mWindow.setFrame(rect);
  // The view is resized after setFrame has resized the window, so the stretched image follows the
  // new size.
  setGeometry(0, 0, mWindow.width(), mWindow.height());
  update();
}

void ImageAnimatorView::setTransparency(double opacity) {
  mTrans = opacity;
  mWindow.setWindowOpacity(opacity);
}

void ImageAnimatorView::paintEvent(QPaintEvent *) {
  // With no image set, nothing is drawn.
  if (mImage.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Stretched to the overlay; the aspect ratio is not kept.
  painter.drawImage(QRectF(0, 0, width(), height()), mImage);
}

}  // namespace vesk
