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

// Where the tiles of one axis start: from `offset` truncated, each step truncated, keeping only
// the tiles that reach [0, extent). Below the view every step is ceil(step) long (truncation
// toward zero rounds a negative position up), so whole periods there are skipped at once: a far
// negative offset costs nothing.
std::vector<double> tileStarts(double offset, double step, double extent) {
  std::vector<double> starts;
  double position = std::trunc(offset);
  if (position + step < 0) position = std::fmod(position, std::ceil(step));
  for (; position < extent; position = nextPosition(position, step)) {
    if (position + step > 0) starts.push_back(position);
  }
  return starts;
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
  if (!(iw > 0) || !(ih > 0) || !std::isfinite(iw) || !std::isfinite(ih) || !std::isfinite(xOffset) ||
      !std::isfinite(yOffset))
    return out;
  const std::vector<double> columns = tileStarts(xOffset, iw, frameSize.width());
  const std::vector<double> rows = tileStarts(yOffset, ih, frameSize.height());
  out.reserve(columns.size() * rows.size());
  for (double x : columns) {
    for (double y : rows) out.emplace_back(x, y);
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
