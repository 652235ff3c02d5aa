/*
 * Turns a mouse press, drags and a release into steps that move or resize a borderless window, in
 * y-up coordinates. mouseDown records where the press landed and whether the window may move. drag
 * resizes when the press began in the grow box at the bottom-right corner, or a resize is already
 * under way; otherwise it moves the window. mouseUp clears that state for the next press.
 */
#include "widgets/BorderlessDragTracker.h"

#include <algorithm>

namespace vesk {

QRectF BorderlessDragTracker::growBox(QSizeF frameSize, Resizable resizable) {
  if (resizable == Resizable::No) return {};
  return QRectF(QPointF(frameSize.width() - kGrowControlSize.width(), 0), kGrowControlSize);
}

void BorderlessDragTracker::mouseDown(QPointF click, const QRectF &frame, Movable movable) {
  mNowMoving = movable == Movable::Yes;
  // The x is the click's distance from the right edge, and the y is its height above the bottom.
  mCursorLoc = QPointF(frame.width() - click.x(), click.y());
  mGrowStartLoc = click;
}

std::optional<BorderlessDragTracker::Step> BorderlessDragTracker::drag(
    QPointF pointer, const QRectF &frame, Resizable resizable, const Limits &limits,
    const ResizeFilter &filter) {
  // QRectF::contains counts the far edges in; the grow box is half-open: its far edges are outside.
  const QRectF box = growBox(frame.size(), resizable);
  const bool inBox = !box.isEmpty() && mGrowStartLoc.x() >= box.left() &&
                     mGrowStartLoc.x() < box.right() && mGrowStartLoc.y() >= box.top() &&
                     mGrowStartLoc.y() < box.bottom();
  // Once a resize begins, it continues for the rest of the drag even after the grow start leaves
  // the box.
  if (resizable == Resizable::Yes && (inBox || mNowResizing)) {
    mNowResizing = true;
    const QPointF d = pointer - frame.topLeft();
    const double frameTop = frame.y() + frame.height();
    const double proposedWidth = frame.width() + d.x() - mGrowStartLoc.x();
    // The top edge stays fixed, so the height grows as the pointer goes down. For a frame height
    // of 200, d.y of -10 and a cursor y of 5, the proposed height is 215.
    const double proposedHeight = frame.height() - d.y() + mCursorLoc.y();

    const QSizeF &lo = limits.minimumSize;
    const QSizeF &hi = limits.maximumSize;
    // Taking the larger of the two bounds keeps the clamp's range valid when the maximum is below
    // the minimum.
    double width = std::clamp(proposedWidth, lo.width(), std::max(lo.width(), hi.width()));
    double height = std::clamp(proposedHeight, lo.height(), std::max(lo.height(), hi.height()));
    // The work area limits the right and bottom edges, but never below the minimum size: a
    // window that already reaches past the work area would otherwise get a negative size.
    if (!limits.visibleFrame.isEmpty()) {
      const QRectF &vis = limits.visibleFrame;
      width = std::max(lo.width(), std::min(width, vis.x() + vis.width() - frame.x()));
      height = std::max(lo.height(), std::min(height, frameTop - vis.y()));
    }
    QSizeF size(width, height);
    if (filter) size = filter(size);

    const QRectF next(frame.x(), frameTop - size.height(), size.width(), size.height());
    // An unchanged frame gives no step and leaves the grow start as it was.
    if (next == frame) return std::nullopt;
    mGrowStartLoc = d;
    if (proposedWidth < lo.width()) mGrowStartLoc.setX(lo.width() - mCursorLoc.x());
    return Step{Step::Kind::Resized, next};
  }
  if (mNowMoving) {
    // The window keeps the press's offset from its origin.
    QPointF origin = pointer - mGrowStartLoc;
    if (limits.onPrimaryScreen && !limits.visibleFrame.isEmpty()) {
      const double top = limits.visibleFrame.y() + limits.visibleFrame.height();
      // On the primary screen, the window's top is kept at or below the work area's top.
      origin.setY(std::min(origin.y(), top - frame.height()));
    }
    return Step{Step::Kind::Moved, QRectF(origin, frame.size())};
  }
  return std::nullopt;
}

void BorderlessDragTracker::mouseUp() {
  mNowResizing = false;
  mNowMoving = false;
  mGrowStartLoc = QPointF();
}

}  // namespace vesk
