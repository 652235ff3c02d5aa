/*
 * Draws one display's part of the region selector from a ViewState held in view coordinates with y
 * up, flipped by toWidget: around the selection, the frozen picture darkened grey; inside it, the
 * picture in colour, with outlines, labels and the crosshair on top. There are two ways of
 * drawing. With a shared surface, refresh gathers dirty parts in mPending, and one queued
 * presentPending paints them into the surface's image and presents them in device pixels. Without
 * one, Qt's update, repaint and paintEvent do the work. setState compares the old and new states
 * to find what to redraw. Mouse and key events go only to the Input callbacks.
 */
#include "capture/CGRegionSelectorView.h"

#include "capture/FrozenScreen.h"
#include "core/Localization.h"
#include "platform/ScreenGeometry.h"
#include "platform/X11SharedSurface.h"

#include <QBackingStore>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

QFont labelFont(int pixelSize) {
  QFont font;
  font.setPixelSize(pixelSize);
  return font;
}

constexpr int kMiniFontPixels = 10;      // the size label and the outline labels
constexpr int kRegularFontPixels = 13;   // the aspect-ratio label

// No decimals, rounded by arg: a size of 639.6 by 480 gives "640 x 480".
QString sizeText(QSizeF size) {
  return QStringLiteral("%1 x %2").arg(size.width(), 0, 'f', 0).arg(size.height(), 0, 'f', 0);
}

}  // namespace

// Opaque painting suits paint, which covers every pixel of the region it is given. Mouse tracking
// delivers moves with no button held, which the cursor shape and pointerMoved need.
CGRegionSelectorView::CGRegionSelectorView(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setCursor(Qt::CrossCursor);
}

CGRegionSelectorView::~CGRegionSelectorView() = default;

// A null surface returns the view to toolkit painting. The image takes the view's pixel ratio, so
// a painter on it works in view coordinates.
void CGRegionSelectorView::presentThrough(std::unique_ptr<X11SharedSurface> surface) {
  mSurface = std::move(surface);
  if (!mSurface) return;
  mSurface->image().setDevicePixelRatio(devicePixelRatioF());
  mSurface->setExposedHandler([this](const QRect &pixels) {
    const double scale = devicePixelRatioF();
    // Exposed device pixels become view coordinates, rounded outward. At scale 2, pixels (3,5,7,9)
    // give (1.5,2.5,3.5,4.5), which aligns to QRect(1,2,4,5).
    refresh(QRectF(pixels.x() / scale, pixels.y() / scale, pixels.width() / scale,
                   pixels.height() / scale)
                .toAlignedRect());
  });
}

void CGRegionSelectorView::refresh(const QRegion &region) {
  if (!mSurface) {
    update(region);
    return;
  }
  // Regions collect until the queued present runs, so many refreshes in one turn of the event loop
  // draw once.
  mPending += region;
  if (mPresentQueued) return;
  mPresentQueued = true;
  QMetaObject::invokeMethod(this, &CGRegionSelectorView::presentPending, Qt::QueuedConnection);
}

void CGRegionSelectorView::presentPending() {
  // Cleared first, so a refresh made while painting queues a new present.
  mPresentQueued = false;
  // Clipped to the view, since pending parts may lie outside it after a resize.
  const QRegion region = mPending.intersected(rect());
  mPending = {};
  // A hidden view draws nothing: its window's showing exposes all of it.
  if (!mSurface || region.isEmpty() || !isVisible()) return;
  {
    // The painter is scoped so it ends before the surface is presented.
    QPainter painter(&mSurface->image());
    paint(painter, region);
  }
  const double scale = devicePixelRatioF();
  QRegion pixels;
  for (const QRect &r : region) {
    // Rounded outward so that partly covered pixels are sent too. At scale 1.5, rect (1,1,3,3)
    // becomes (1.5,1.5,4.5,4.5), which aligns to QRect(1,1,5,5).
    pixels += QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale).toAlignedRect();
  }
  mSurface->present(pixels);
}

// Draws everything now. A present already queued then finds mPending empty and returns.
void CGRegionSelectorView::repaintNow() {
  if (!mSurface) {
    repaint();
    return;
  }
  mPending += rect();
  presentPending();
}

void CGRegionSelectorView::setFullScreenImage(const QImage &picture) {
  // Stored as RGB32 whatever the source format; a null picture stays null and ends the darkened
  // drawing.
  mSelectionImage = picture.convertToFormat(QImage::Format_RGB32);
  refresh(rect());
}

void CGRegionSelectorView::clearImages() {
  mSelectionImage = {};
  // The surface holds the last capture's picture, darkened: wiped once the window is down.
  if (mSurface && !isVisible()) mSurface->image().fill(0);
  refresh(rect());
}

void CGRegionSelectorView::setColors(const Colors &colors) {
  mColors = colors;
  refresh(rect());
}

// Device pixels per view unit, used for the size label's pixel count.
double CGRegionSelectorView::backingScale() const { return devicePixelRatioF(); }

// The state's y-up rectangles become widget rectangles.
QRectF CGRegionSelectorView::toWidget(const QRectF &r) const { return ScreenGeometry::flipInView(r, height()); }

// Covers what a state draws that can move. The selection is grown by its line width plus 2 on
// every side: 3 for a 1-unit line. The crosshair gets two bands w + 2 thick, the size label 2 more
// around it, and each grid its line width plus 2.
QRegion CGRegionSelectorView::dirtyRegion(const RegionSelectionModel::ViewState &s) const {
  QRegion region;
  const double grow = mLineWidths.selection + 2;
  if (!s.selection.isEmpty()) {
    region += toWidget(s.selection.adjusted(-grow, -grow, grow, grow)).toAlignedRect();
  }
  if (s.showCrosshair) {
    const double w = mLineWidths.crosshair;
    region += toWidget(QRectF(0, s.cursor.y() - w - 1, width(), w + 2)).toAlignedRect();
    region += toWidget(QRectF(s.cursor.x() - w - 1, 0, w + 2, height())).toAlignedRect();
  }
  if (s.showCaptureDimensions) {
    region += toWidget(RegionGeometry::sizeLabelRect(s.cursor, s.selection).adjusted(-2, -2, 2, 2)).toAlignedRect();
  }
  const double gridGrow = mLineWidths.snapGrid + 2;
  for (const SnapGrid &grid : s.grids) {
    region += toWidget(grid.rect.adjusted(-gridGrow, -gridGrow, gridGrow, gridGrow)).toAlignedRect();
  }
  return region;
}

void CGRegionSelectorView::setState(const RegionSelectionModel::ViewState &state) {
  // The selector polls the pointer 60 times a second: a still pointer repaints nothing.
  if (state == mState) return;
  // Old and new areas together, so old marks are wiped and new ones drawn.
  const QRegion dirty = dirtyRegion(mState) + dirtyRegion(state);
  // A change to any of these three redraws the whole view rather than the dirty areas.
  const bool wholeView = state.showSelectionRect != mState.showSelectionRect ||
                         state.aspectRatioLabel != mState.aspectRatioLabel || state.snapped != mState.snapped;
  mState = state;
  if (wholeView) {
    refresh(rect());
  } else if (!dirty.isEmpty()) {
    refresh(dirty);
  }
}

// A rounded box (radius 8) filled with the background, then the text outlined in its colour,
// always at the small size.
void CGRegionSelectorView::drawLabel(QPainter &painter, const QString &text, const QRectF &rectInView,
                                     const QColor &textColor, const QColor &background) const {
  painter.save();
  const QFont font = labelFont(kMiniFontPixels);
  const QRectF rect = toWidget(rectInView);
  QPainterPath box;
  box.addRoundedRect(rect, 8, 8);
  painter.fillPath(box, background);
  // Outlined glyphs: the text colour's outline filled with the label's background.
  const QFontMetricsF metrics(font);
  // Centred across the box; the baseline sits half the spare height above the bottom. With a box
  // 16 high, that is 16 − 8 = 8 spare, so 4 above the bottom.
  const double x = rect.x() + (rect.width() - metrics.horizontalAdvance(text)) / 2;
  const double baseline = rect.bottom() - (rect.height() - (kMiniFontPixels - 2)) / 2;
  QPainterPath glyphs;
  glyphs.addText(QPointF(x, baseline), font, text);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(textColor, 1));
  painter.setBrush(background);
  painter.drawPath(glyphs);
  painter.restore();
}

void CGRegionSelectorView::paintDarkened(QPainter &painter, const QRegion &region) const {
  // The picture's pixels to the window's, and where the painter really draws: in a window's
  // repaint, the backing store's image, which is then written straight from the colour picture.
  const double scaleX = mSelectionImage.width() / double(std::max(1, width()));
  const double scaleY = mSelectionImage.height() / double(std::max(1, height()));
  const QTransform toDevice = painter.deviceTransform();
  QPaintDevice *device =
      painter.paintEngine() != nullptr ? painter.paintEngine()->paintDevice() : nullptr;
  auto *target = device != nullptr && device->devType() == QInternal::Image
                     ? static_cast<QImage *>(device)
                     : nullptr;
  // True only when the device transform maps view units exactly onto picture pixels at whole-pixel
  // offsets. Scale 2 with dx 0 qualifies; scale 1.5 does not.
  const bool pixelForPixel = scaleX == std::round(scaleX) && scaleY == std::round(scaleY) &&
                             toDevice.type() <= QTransform::TxScale && toDevice.m11() == scaleX &&
                             toDevice.m22() == scaleY &&
                             toDevice.dx() == std::floor(toDevice.dx()) &&
                             toDevice.dy() == std::floor(toDevice.dy());
  // The direct path needs an image that only this painter's device refers to, in one of the three
  // 32-bit formats.
  const bool direct =
      target != nullptr && target->isDetached() && pixelForPixel &&
      (target->format() == QImage::Format_RGB32 || target->format() == QImage::Format_ARGB32 ||
       target->format() == QImage::Format_ARGB32_Premultiplied);
  const QRect picture = mSelectionImage.rect();
  for (const QRect &rect : region) {
    // Each part is mapped to picture pixels, rounded outward and clipped to the picture; a part
    // wholly outside it is skipped.
    const QRect source =
        QRectF(rect.x() * scaleX, rect.y() * scaleY, rect.width() * scaleX, rect.height() * scaleY)
            .toAlignedRect()
            .intersected(picture);
    if (source.isEmpty()) continue;
    if (direct) {
      // With the scales equal, picture pixels are device pixels, offset only by the device's
      // translation.
      const QPoint at = source.topLeft() + QPoint(int(toDevice.dx()), int(toDevice.dy()));
      FrozenScreens::darkenGreyInto(mSelectionImage, source, *target, at, mWorkers);
    } else {
      // Anywhere else (a grab into a pixmap, a display scaled by a fraction): a grey copy of the
      // part painted.
      const QRectF inView(source.x() / scaleX, source.y() / scaleY, source.width() / scaleX,
                          source.height() / scaleY);
      painter.drawImage(inView, FrozenScreens::darkenedGrey(mSelectionImage.copy(source)));
    }
  }
}

// With a surface, a paint into the window's backing store would lie hidden under it. The painter
// is ended and the part goes to refresh. Other devices, such as a grab, are painted at once.
void CGRegionSelectorView::paintEvent(QPaintEvent *event) {
  QPainter painter(this);
  if (mSurface) {
    // The window's own drawing memory lies unseen under the surface: the surface shows this part.
    QBackingStore *store = window()->backingStore();
    const QPaintDevice *device =
        painter.paintEngine() != nullptr ? painter.paintEngine()->paintDevice() : nullptr;
    if (store != nullptr && device == store->paintDevice()) {
      painter.end();
      refresh(event->region());
      return;
    }
  }
  paint(painter, event->region());
}

void CGRegionSelectorView::paint(QPainter &painter, const QRegion &region) const {
  // Every step below is limited to the region asked for.
  painter.setClipRegion(region);
  const QRectF bounds = rect();
  const RegionSelectionModel::ViewState &s = mState;

  const QRectF selection = toWidget(s.selection);
  const bool selectionInColour = s.showSelectionRect && !s.selection.isEmpty();
  if (hasPictures()) {
    // The selection shows the picture in colour over it: only what lies around it is darkened
    // (what the selection wholly covers is left out).
    const QRect covered(QPoint(int(std::ceil(selection.left())), int(std::ceil(selection.top()))),
                        QPoint(int(std::floor(selection.right())) - 1, int(std::floor(selection.bottom())) - 1));
    paintDarkened(painter, selectionInColour ? region.subtracted(covered) : region);
  } else {
    // Source mode replaces instead of blending, so painting the same part twice never darkens it
    // further.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(bounds, QColor(0, 0, 0, 128));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }

  if (selectionInColour) {
    if (!mSelectionImage.isNull()) {
      painter.save();
      painter.setClipRect(selection, Qt::IntersectClip);
      // The whole picture is scaled to the view and clipped to the selection, so its colour lines
      // up with the darkened part.
      painter.drawImage(bounds, mSelectionImage);
      painter.restore();
    } else {
      // With no picture, the selection is cleared to fully transparent.
      painter.setCompositionMode(QPainter::CompositionMode_Clear);
      painter.fillRect(selection, Qt::transparent);
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
  }

  // Preset outlines that fit wholly inside this display, with their pixel sizes.
  for (const SnapGrid &grid : s.grids) {
    // Grids not wholly inside the view are not drawn, though dirtyRegion still covers them.
    if (!QRectF(QPointF(), size()).contains(grid.rect)) continue;
    const double w = mLineWidths.snapGrid;
    const QRectF outline = grid.rect.adjusted(-w, -w, w, w);
    painter.setPen(QPen(mColors.snapGrid, w));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(toWidget(outline));
    drawLabel(painter, sizeText(grid.pixelSize), RegionGeometry::gridLabelRect(outline, s.gridCorner),
              mColors.snapGridDimension, mColors.snapGrid);
  }

  if (s.showSelectionRect && !s.selection.isEmpty()) {
    const double w = mLineWidths.selection;
    painter.setPen(QPen(mColors.selection, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // Grown by half the pen width, so a pen of width w covers only the w units outside the
    // selection.
    painter.drawRect(toWidget(s.selection.adjusted(-w / 2, -w / 2, w / 2, w / 2)));
  }

  if (!s.aspectRatioLabel.isEmpty()) {
    const QByteArray key = s.aspectRatioLabel.toUtf8();
    // The label text is used as a localization key.
    const QString label = localizedString(key.constData(), "Vesk");
    const QFont font = labelFont(kRegularFontPixels);
    const double textWidth = QFontMetricsF(font).horizontalAdvance(label);
    // Drawn only when the selection is wider than the text, centred with its baseline 2 units
    // above the selection's lower edge (y up).
    if (s.selection.width() > textWidth) {
      const QPointF baseline(s.selection.x() + (s.selection.width() - textWidth) / 2, s.selection.y() + 2);
      painter.setFont(font);
      painter.setPen(mColors.selection);
      painter.drawText(ScreenGeometry::flipInView(baseline, height()), label);
    }
  }

  if (s.showCrosshair) {
    const double w = mLineWidths.crosshair;
    // Each line is w thick and ends at the pointer's coordinate, from cursor − w up to cursor.
    painter.fillRect(toWidget(QRectF(0, s.cursor.y() - w, width(), w)), mColors.crosshair);
    painter.fillRect(toWidget(QRectF(s.cursor.x() - w, 0, w, height())), mColors.crosshair);
  }

  if (s.showCaptureDimensions) {
    const double scale = backingScale();
    // Counted in device pixels: a 300 by 200 selection at scale 2 shows "600 x 400".
    const QSizeF pixels(s.selection.width() * scale, s.selection.height() * scale);
    drawLabel(painter, sizeText(pixels), RegionGeometry::sizeLabelRect(s.cursor, s.selection),
              s.snapped ? mColors.snappedDimension : mColors.displayDimension, Qt::black);
  }
}

}  // namespace vesk

namespace vesk {

void CGRegionSelectorView::mousePressEvent(QMouseEvent *event) {
  // Left button only. With no callback set, the press does nothing.
  if (event->button() == Qt::LeftButton && mInput.mouseDown) mInput.mouseDown(event->globalPosition(), event->modifiers());
}

void CGRegionSelectorView::mouseMoveEvent(QMouseEvent *event) {
  if (mInput.pointerMoved) mInput.pointerMoved();
  if ((event->buttons() & Qt::LeftButton) && mInput.mouseDragged) mInput.mouseDragged(event->globalPosition());
  // The cursor tells what a press would do here: resize, move or draw anew.
  const QPointF inView = ScreenGeometry::flipInView(event->position(), height());
  switch (RegionGeometry::handleIndexAt(mState.handles, inView)) {
    // Indexes 0, 2, 6 and 8 take the pointing hand, 1 and 7 vertical resize, 3 and 5 horizontal
    // resize. Any other index, 4 included, gets the crosshair.
    case 0: case 2: case 6: case 8: setCursor(Qt::PointingHandCursor); break;
    case 1: case 7: setCursor(Qt::SizeVerCursor); break;
    case 3: case 5: setCursor(Qt::SizeHorCursor); break;
    default: setCursor(Qt::CrossCursor); break;
  }
}

void CGRegionSelectorView::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && mInput.mouseUp) mInput.mouseUp(event->globalPosition(), event->modifiers());
}

void CGRegionSelectorView::keyPressEvent(QKeyEvent *event) {
  // The event goes to the callback as it is; the view neither accepts nor ignores it itself.
  if (mInput.keyDown) mInput.keyDown(event);
}

}  // namespace vesk
