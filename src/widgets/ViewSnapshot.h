#pragma once

#include <QImage>
#include <QRectF>

class QWidget;

namespace vesk::ViewSnapshot {

// What `view` shows in its bounds, rendered now (device pixels of its screen).
QImage snapshot(QWidget &view);
// What `view` shows in `rect` (the view's coordinates, y up from its bottom-left corner).
QImage snapshotFromRect(QWidget &view, const QRectF &rect);

}  // namespace vesk::ViewSnapshot
