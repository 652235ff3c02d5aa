#include "widgets/TiledImageView.h"

#include "platform/ScreenGeometry.h"

#include <QPainter>
#include <cmath>

namespace vesk {

namespace {

double nextPosition(double position, double step) {
  const double next = std::trunc(position + step);
  return next > position ? next : position + 1;
}

}  // namespace

TiledImageView::TiledImageView(QWidget *parent) : QWidget(parent) {}

void TiledImageView::setImage(const QImage &image) {
  mImage = image;
  update();
}

std::vector<QPointF> TiledImageView::tileOrigins(QSizeF imageSize, QSizeF frameSize,
                                                 double xOffset, double yOffset) {
  std::vector<QPointF> out;
  const double iw = imageSize.width();
  const double ih = imageSize.height();
  if (!(iw > 0) || !(ih > 0) || !std::isfinite(xOffset) || !std::isfinite(yOffset)) return out;
  for (double x = std::trunc(xOffset); x < frameSize.width(); x = nextPosition(x, iw)) {
    for (double y = std::trunc(yOffset); y < frameSize.height(); y = nextPosition(y, ih))
      out.emplace_back(x, y);
  }
  return out;
}

void TiledImageView::paintEvent(QPaintEvent *) {
  if (mImage.isNull()) return;
  const QSizeF imageSize = QSizeF(mImage.size()) / mImage.devicePixelRatio();
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QPointF &origin : tileOrigins(imageSize, QSizeF(size()), mXOffset, mYOffset)) {
    const QRectF tile = ScreenGeometry::flipInView(QRectF(origin, imageSize), height());
    painter.drawImage(tile.topLeft(), mImage);
  }
}

}  // namespace vesk
