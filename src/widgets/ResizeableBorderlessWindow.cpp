/*
 * Adds background dragging, grow-box resizing and a saved frame to a borderless window. A press
 * hands the click point, flipped to y up, and the current frame to a BorderlessDragTracker. Each
 * move feeds it the global pointer in y-up coordinates, the size bounds, the screen's limits and a
 * resize hook, then applies the frame step it returns. A release stores the frame under the
 * autosave key and ends the drag. Setting an autosave name reads that stored frame back.
 */
#include "widgets/ResizeableBorderlessWindow.h"

#include "platform/ScreenGeometry.h"
#include "platform/UserDefaults.h"

#include <QMouseEvent>
#include <cmath>

namespace vesk {

namespace {

// One key per name; an empty name is never read or written.
QString autosaveKey(const QString &name) { return QStringLiteral("NSWindow Frame ") + name; }

}  // namespace

ResizeableBorderlessWindow::ResizeableBorderlessWindow(const QRectF &contentRect,
                                                       const QString &windowName, QWidget *parent)
    : BorderlessWindow(contentRect, windowName, parent) {}

void ResizeableBorderlessWindow::setFrameAutosaveName(const QString &name) {
  mAutosaveName = name;
  if (name.isEmpty()) return;
  // Stored as "x y width height" in y-up global coordinates.
  const QStringList parts =
      UserDefaults::standard().stringForKey(autosaveKey(name)).split(QLatin1Char(' '));
  // Anything but exactly four space-separated fields leaves the frame as it is. For example, "10
  // 20 300 200" restores a 300 x 200 frame at (10, 20).
  if (parts.size() != 4) return;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = parts[i].toDouble(&ok);
    if (!ok || !std::isfinite(v[i])) return;  // a damaged default keeps the current frame
  }
  // Numbers that parse but give a zero or negative size are refused as well.
  if (v[2] > 0 && v[3] > 0) setFrame(QRectF(v[0], v[1], v[2], v[3]));
}

BorderlessDragTracker::Limits ResizeableBorderlessWindow::dragLimits() const {
  BorderlessDragTracker::Limits limits;
  limits.minimumSize = QSizeF(minimumSize());
  limits.maximumSize = QSizeF(maximumSize());
  limits.visibleFrame = screenVisibleFrame();
  limits.onPrimaryScreen = isOnPrimaryScreen();
  return limits;
}

void ResizeableBorderlessWindow::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return BorderlessWindow::mousePressEvent(event);
  const QPointF pos = event->position();
  // The press is converted to y up within the view's height, the same convention the frame and
  // grow box use.
  mTracker.mouseDown(ScreenGeometry::flipInView(pos, height()), frame(), mMovable);
  event->accept();
}

void ResizeableBorderlessWindow::mouseMoveEvent(QMouseEvent *event) {
  if (!(event->buttons() & Qt::LeftButton)) return BorderlessWindow::mouseMoveEvent(event);
  const QPointF pointer = ScreenGeometry::qtToYUp(event->globalPosition());
  const auto step = mTracker.drag(pointer, frame(), mResizable, dragLimits(),
                                  [this](QSizeF s) { return windowWillResize(s); });
  // When the tracker returns no step, both the frame and the event are left untouched.
  if (!step) return;
  setFrame(step->frame);
  if (step->kind == BorderlessDragTracker::Step::Kind::Resized)
    drawResizeControlInRect(BorderlessDragTracker::growBox(step->frame.size(), mResizable));
  event->accept();
}

void ResizeableBorderlessWindow::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return BorderlessWindow::mouseReleaseEvent(event);
  // The frame is saved on every left release, with or without a drag, in the same "x y w h" form
  // that setFrameAutosaveName parses.
  if (!mAutosaveName.isEmpty()) {
    const QRectF f = frame();
    UserDefaults::standard().setString(QStringLiteral("%1 %2 %3 %4")
                                           .arg(f.x())
                                           .arg(f.y())
                                           .arg(f.width())
                                           .arg(f.height()),
                                       autosaveKey(mAutosaveName));
  }
  mTracker.mouseUp();
  event->accept();
}

}  // namespace vesk
