/*
 * Draws the detail panel's picture: setImage stores the image and asks for a repaint, and
 * paintEvent places it with imageRect, drawing a shadow under that rectangle before the image.
 */
#include "history/BinDetailThumb.h"

#include <QPainter>
#include <algorithm>

#include "widgets/ShadowHelper.h"

namespace vesk {

BinDetailThumb::BinDetailThumb(QWidget *parent) : QWidget(parent) {
  // Leaves 8 pixels on each side of the largest fitted image.
  setFixedSize(int(kMaxWidth) + 16, int(kMaxHeight) + 16);
}

void BinDetailThumb::setImage(const QImage &image) {
  mImage = image;
  update();
}

QRectF BinDetailThumb::imageRect(QSizeF image, QSizeF bounds) {
  // A zero, negative or NaN size yields an empty rectangle, so nothing divides by zero.
  if (!(image.width() > 0) || !(image.height() > 0)) return {};
  // For example, 500 x 200 gives min(1, 0.5, 0.935) = 0.5, so 250 x 100.
  const double scale = std::min({1.0, kMaxWidth / image.width(), kMaxHeight / image.height()});
  const QSizeF size = image * scale;
  return QRectF((bounds.width() - size.width()) / 2, (bounds.height() - size.height()) / 2,
                size.width(), size.height());
}

void BinDetailThumb::paintEvent(QPaintEvent *) {
  if (mImage.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Fits by logical size, so a high-DPI image is not drawn too large.
  const QRectF target = imageRect(QSizeF(mImage.size()) / mImage.devicePixelRatio(), size());
  // 2 below, blur 5, dark grey.
  ShadowHelper::drawRoundedRectShadow(
      painter, target, 0,
      ShadowStyle::shadowWithColor(QColor::fromRgbF(0.15, 0.15, 0.15), 5, QPointF(0, 2)));
  painter.drawImage(target, mImage);
}

}  // namespace vesk
