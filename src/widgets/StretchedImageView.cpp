/*
 * Cuts a frame image into nine slices once per image and stretches them over the widget's bounds
 * at paint time. The two static rectangle functions work out the slice geometry in y-up points;
 * makeImageSlices and paintEvent both use them. The pixel copies are cached in mImageSegments, so
 * the slice widths have to be set before the image. Painting flips each destination into the
 * widget's y-down coordinates and draws only into the part of the update region that no opaque
 * widget above covers.
 */
#include "widgets/StretchedImageView.h"

#include "platform/ScreenGeometry.h"
#include "widgets/OpaqueCover.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace vesk {

namespace {

// A border strip's width: a negative or non-finite one is none.
double usableWidth(double width) { return std::isfinite(width) && width > 0 ? width : 0.0; }

}  // namespace

StretchedImageView::StretchedImageView(QWidget *parent) : QWidget(parent) {}

void StretchedImageView::setSliceTop(double top, double left, double bottom, double right) {
  // This only stores the widths; the cached slices keep their old cut until setTheImage runs
  // again.
  mSlices = SliceWidths{usableWidth(top), usableWidth(left), usableWidth(bottom), usableWidth(right)};
}

void StretchedImageView::setTheImage(const QImage &image) {
  mImage = image;
  makeImageSlices();
  update();
}

void StretchedImageView::setShowMiddle(Middle middle) {
  // Skipping an unchanged value avoids a needless repaint.
  if (middle == mMiddle) return;
  mMiddle = middle;
  update();
}

std::array<QRectF, 9> StretchedImageView::sliceSourceRects(QSizeF size, const SliceWidths &widths) {
  const SliceWidths s{usableWidth(widths.top), usableWidth(widths.left), usableWidth(widths.bottom),
                      usableWidth(widths.right)};
  const double w = size.width();
  const double h = size.height();
  // For example, a 30×30 image with 10-point strips gives a 10×10 centre at (10, 10) and a
  // top-left corner at (0, 20).
  const double midW = w - s.left - s.right;
  // A negative middle size, when the strips overlap, makes the middle row or column empty below.
  const double midH = h - s.bottom - s.top;
  std::array<QRectF, 9> rects = {
      QRectF(0, h - s.top, s.left, s.top),         QRectF(s.left, h - s.top, midW, s.top),
      QRectF(w - s.right, h - s.top, s.right, s.top), QRectF(0, s.bottom, s.left, midH),
      QRectF(s.left, s.bottom, midW, midH),         QRectF(w - s.right, s.bottom, s.right, midH),
      QRectF(0, 0, s.left, s.bottom),               QRectF(s.left, 0, midW, s.bottom),
      QRectF(w - s.right, 0, s.right, s.bottom),
  };
  // Strips wider than the image would reach past it: each slice is only what lies on the image.
  const QRectF image(QPointF(0, 0), size);
  for (QRectF &r : rects) {
    // An empty strip (negative when the strips overlap) stays empty; intersected() would flip it.
    const QRectF onImage = r.isEmpty() ? QRectF() : r.intersected(image);
    // An empty intersection becomes a null rectangle, so every later isEmpty check treats it
    // alike.
    r = onImage.isEmpty() ? QRectF() : onImage;
  }
  return rects;
}

std::array<QRectF, 9> StretchedImageView::sliceDestinationRects(
    QSizeF bounds, const std::array<QSizeF, 9> &sizes, const SliceWidths &s) {
  const double bw = bounds.width();
  const double bh = bounds.height();
  std::array<QRectF, 9> out;
  for (int slot = 0; slot < 9; ++slot) {
    const QSizeF own = sizes[slot];
    if (own.isEmpty()) continue;
    const int row = slot / 3;
    const int col = slot % 3;
    double y = 0, height = 0, x = 0, width = 0;
    switch (row) {
      case 0: y = bh - own.height(); height = own.height(); break;
      // Middle rows and columns take their extent from the slice widths, not from the slice's own
      // size. For example, 100×50 bounds with 10-point strips put the centre at (10, 10, 80, 30).
      case 1: y = s.bottom; height = bh - s.top - s.bottom; break;
      default: y = 0; height = own.height(); break;
    }
    switch (col) {
      case 0: x = 0; width = own.width(); break;
      case 1: x = s.left; width = bw - s.left - s.right; break;
      default: x = bw - own.width(); width = own.width(); break;
    }
    const QRectF r(x, y, width, height);
    // Bounds smaller than the strips give a negative middle extent, which leaves that slot empty.
    if (!r.isEmpty()) out[slot] = r;
  }
  return out;
}

void StretchedImageView::makeImageSlices() {
  // Old slices are cleared first, so a null image leaves all nine slots empty.
  mImageSegments = {};
  if (mImage.isNull()) return;
  const double ratio = mImage.devicePixelRatio();
  const QSizeF size = QSizeF(mImage.size()) / ratio;
  const auto rects = sliceSourceRects(size, mSlices);
  for (int slot = 0; slot < 9; ++slot) {
    const QRectF r = rects[slot];
    if (r.isEmpty()) continue;
    // Image pixels run top-down; the slice rectangles are y up.
    const QRectF flipped = ScreenGeometry::flipInView(r, size.height());
    // Each edge is rounded on its own rather than rounding the width, so neighbouring slices meet
    // at the same pixel. At ratio 2, a 10-point strip is 20 pixels.
    const int left = int(std::lround(flipped.left() * ratio));
    const int top = int(std::lround(flipped.top() * ratio));
    const QRect px(left, top, int(std::lround(flipped.right() * ratio)) - left,
                   int(std::lround(flipped.bottom() * ratio)) - top);
    if (px.isEmpty()) continue;
    QImage slice = mImage.copy(px);
    // Keeping the ratio lets paintEvent turn the slice's pixel size back into points.
    slice.setDevicePixelRatio(ratio);
    mImageSegments[slot] = slice;
  }
}

void StretchedImageView::paintEvent(QPaintEvent *event) {
  if (mImage.isNull()) return;
  // What an opaque widget above covers is never seen: a panel's frame under a large canvas would
  // otherwise stretch its centre over the whole canvas at every paint.
  const QRegion shown = event->region() - OpaqueCover::hiddenFromAbove(*this);
  if (shown.isEmpty()) return;
  std::array<QSizeF, 9> sizes;
  for (int slot = 0; slot < 9; ++slot) {
    const QImage &img = mImageSegments[slot];
    if (!img.isNull()) sizes[slot] = QSizeF(img.size()) / img.devicePixelRatio();
  }
  const auto dest = sliceDestinationRects(QSizeF(size()), sizes, mSlices);
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Clipping to each rectangle of the shown region keeps the drawing out of the covered parts.
  for (const QRect &part : shown) {
    painter.setClipRect(part);
    for (int slot = 0; slot < 9; ++slot) {
      if (slot == Centre && mMiddle == Middle::Hidden) continue;
      if (dest[slot].isEmpty() || mImageSegments[slot].isNull()) continue;
      const QRectF target = ScreenGeometry::flipInView(dest[slot], height());
      // Slices that miss this rectangle are not drawn at all.
      if (!target.intersects(QRectF(part))) continue;
      painter.drawImage(target, mImageSegments[slot]);
    }
  }
}

}  // namespace vesk
