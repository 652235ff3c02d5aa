/*
 * Shows a QImage by cropping it to the clean rectangle and scaling it into the widget at the
 * chosen aspect ratio, centred. setImage stores the image and schedules a repaint of all or part
 * of the view. paintEvent clears the exposed area to transparent, lets a subclass draw first, and
 * otherwise draws the fitted crop.
 */
#include "widgets/SampleCIView.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace vesk {

SampleCIView::SampleCIView(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_NoSystemBackground);
}

void SampleCIView::setImage(const QImage &image) { setImage(image, QRectF()); }

void SampleCIView::setImage(const QImage &image, const QRectF &dirtyRect) {
  mImage = image;
  const bool whole = dirtyRect.isEmpty() || !std::isfinite(dirtyRect.width()) ||
                     !std::isfinite(dirtyRect.height()) || !std::isfinite(dirtyRect.x()) ||
                     !std::isfinite(dirtyRect.y());
  if (whole) {
    update();
  } else {
    // Grown by one pixel on each side so a fractional rect's smoothed edges repaint, then clipped
    // to the widget.
    update(dirtyRect.toAlignedRect().adjusted(-1, -1, 1, 1) & rect());
  }
}

QRectF SampleCIView::cleanRect() const {
  return mCleanRect.isEmpty() ? QRectF(QPointF(0, 0), QSizeF(mImage.size()))
                              : mCleanRect & QRectF(mImage.rect());
}

QRectF SampleCIView::fittedRect(const QRectF &bounds, const QSizeF &aspect) {
  if (bounds.isEmpty() || aspect.isEmpty() || !std::isfinite(aspect.width()) ||
      !std::isfinite(aspect.height())) {
    return {};
  }
  // For bounds of 200 x 100 and an aspect of 4 x 3, scale = min(50, 33.3) = 33.3, giving a size of
  // 133.3 x 100 with its left edge at 33.3.
  const double scale = std::min(bounds.width() / aspect.width(), bounds.height() / aspect.height());
  const QSizeF size = aspect * scale;
  return QRectF(bounds.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

bool SampleCIView::drawRectInContext(QPainter &, const QRectF &) { return false; }

void SampleCIView::paintEvent(QPaintEvent *event) {
  QPainter painter(this);
  painter.setClipRect(event->rect());
  // Source mode writes the transparency over the old pixels, which SourceOver cannot do;
  // SourceOver is then restored for drawing.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(event->rect(), Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (drawRectInContext(painter, event->rect()) || mImage.isNull()) {
    return;
  }
  const QRectF source = cleanRect();
  const QSizeF aspect = mDisplaySize.isEmpty() ? source.size() : mDisplaySize;
  const QRectF target = fittedRect(QRectF(rect()), aspect);
  if (!target.isEmpty() && !source.isEmpty()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, mImage, source);
  }
}

}  // namespace vesk
