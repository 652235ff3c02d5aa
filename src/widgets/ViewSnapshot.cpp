/*
 * Both functions grab the widget's pixels. snapshot passes its full bounds, and snapshotFromRect
 * flips the y-up rectangle into Qt's coordinates first.
 */
#include "widgets/ViewSnapshot.h"

#include "platform/ScreenGeometry.h"

#include <QPixmap>
#include <QWidget>

namespace vesk::ViewSnapshot {

QImage snapshot(QWidget &view) {
  return snapshotFromRect(view, QRectF(0, 0, view.width(), view.height()));
}

QImage snapshotFromRect(QWidget &view, const QRectF &rect) {
  const QRect area = ScreenGeometry::flipInView(rect, view.height()).toAlignedRect();
  // A rect that becomes empty yields a null image instead of a grab.
  if (area.isEmpty()) return {};
  return view.grab(area).toImage();
}

}  // namespace vesk::ViewSnapshot
