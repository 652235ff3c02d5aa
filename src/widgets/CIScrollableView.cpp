/*
 * Keeps the shown image under a recursive mutex, so drawImage() can swap it from any thread and
 * queue a repaint onto the GUI thread. paintEvent() takes a copy under the lock, fills black and
 * draws the copy where imageRectInFrame() puts it. setScaleToFit() switches between a fixed
 * content size and following the enclosing QScrollArea, which it finds by walking up the parents.
 */
#include "widgets/CIScrollableView.h"

#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QtDebug>

namespace vesk {

CIScrollableView::CIScrollableView(QWidget *parent) : QWidget(parent) {
  // Allowed because paintEvent() fills the whole rect black before drawing.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CIScrollableView::drawImage(const QImage &image) {
  {
    QMutexLocker locker(&mLock);
    // A null image is still stored; the view then paints black only.
    if (image.isNull()) {
      qWarning("CIScrollableView: drawImage was given no image");
    }
    mCurrentImage = image;
  }
  // Queued so update() runs on the GUI thread whatever thread calls this, after the lock is
  // released.
  QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

QImage CIScrollableView::currentImage() const {
  QMutexLocker locker(&mLock);
  return mCurrentImage;
}

QScrollArea *CIScrollableView::enclosingScrollArea() const {
  for (QWidget *w = parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto *area = qobject_cast<QScrollArea *>(w)) return area;
  }
  return nullptr;
}

void CIScrollableView::setContentSize(const QSize &size) {
  mSize = size;
  // In scale-to-fit the size is only stored; setScaleToFit(false) applies it later.
  if (!mScaleToFit) {
    setFixedSize(size);
  }
}

void CIScrollableView::setScaleToFit(bool scaleToFit) {
  mScaleToFit = scaleToFit;
  // Found only if the view already sits inside a scroll area; otherwise only the view's own size
  // limits change.
  QScrollArea *area = enclosingScrollArea();
  if (scaleToFit) {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (area != nullptr) {
      area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      area->setWidgetResizable(true);
    }
  } else {
    if (area != nullptr) {
      area->setWidgetResizable(false);
      area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    setFixedSize(mSize);
  }
  update();
}

QRectF CIScrollableView::imageRectInFrame(const QRectF &frame, const QSizeF &extent) const {
  if (extent.isEmpty()) {
    return {};
  }
  if (mScaleToFit) {
    if (!mKeepAspectRatio) {
      return frame;
    }
    // Example: a 200x100 frame and a 400x100 image give scale min(0.5, 1) = 0.5, so a 200x50 image
    // centred 25 points down.
    const double scale = std::min(frame.width() / extent.width(), frame.height() / extent.height());
    const QSizeF size = extent * scale;
    return QRectF(frame.center() - QPointF(size.width() / 2, size.height() / 2), size);
  }
  if (mDrawScaledCentered) {
    // At natural size; an image larger than the frame gets a negative offset and is cut on every
    // side.
    return QRectF(frame.center() - QPointF(extent.width() / 2, extent.height() / 2), extent);
  }
  return QRectF(frame.topLeft(), extent);
}

void CIScrollableView::paintEvent(QPaintEvent *) {
  const QImage image = currentImage();
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (image.isNull()) {
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(imageRectInFrame(QRectF(rect()), QSizeF(image.size())), image);
}

}  // namespace vesk
