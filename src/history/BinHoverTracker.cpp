/*
 * Decides, from pointer events and timed steps, when the history grid's detail panel and button
 * tool tips appear and go, and computes where they are placed. entered, left and moved record the
 * pointer state and restart the clock in mStart. step compares the elapsed time with kRestSeconds,
 * turns the recorded state into Actions and updates mDetailVisible and mTooltipShown to match what
 * the view was told. isSettled repeats step's decisions without changing anything, so any change
 * to one must be mirrored in the other; the placement functions use no state.
 */
#include "history/BinHoverTracker.h"

#include <algorithm>

namespace vesk {

void BinHoverTracker::entered(double now) {
  mInside = true;
  mStart = now;
  // The visible flag is kept, so a panel still up stays until a later step hides or refills it.
  mHover.reset();
  mDetail.reset();
}

void BinHoverTracker::left(double now) {
  mInside = false;
  // Hover is dropped but the detail item is kept; the next step hides everything at once because
  // mInside is false.
  mStart = now - 5;
  mHover.reset();
}

void BinHoverTracker::moved(const BinItem::Ptr &item, const QString &text, double now) {
  // An empty text counts as a change on every call, so while the pointer is off buttons each move
  // restarts the clock and the 1 s rest counts from the last move.
  if (text.isEmpty() || text != mText) {
    mTooltipNeedsHiding = true;
    mStart = now;
    mText = text;
  }
  if (item != mHover.lock()) {
    mStart = now;
    mHover = item;
  }
}

// Keeps mUserAllows and mStart, and the flags are cleared without any Actions reporting a hide.
void BinHoverTracker::reset() {
  mInside = false;
  mHover.reset();
  mDetail.reset();
  mDetailVisible = false;
  mText.clear();
  mTooltipShown.clear();
  mTooltipNeedsHiding = false;
}

bool BinHoverTracker::isSettled() const {
  // Mirrors step(): whatever it would still show or hide later means not settled.
  if (!mInside || !mUserAllows) return !mDetailVisible && mTooltipShown.isEmpty();
  const BinItem::Ptr hover = mHover.lock();
  if (mTooltipNeedsHiding && !mTooltipShown.isEmpty() && mTooltipShown != mText) return false;
  if (!mText.isEmpty() && hover) return mTooltipShown == mText && !mDetailVisible;
  if (!mTooltipShown.isEmpty()) return false;
  if (hover) return mDetailVisible && hover == mDetail.lock();
  return !mDetailVisible;
}

BinHoverTracker::Actions BinHoverTracker::step(double now) {
  Actions actions;
  // The elapsed time is taken before this step changes any field.
  const double t = now - mStart;
  if (!mInside || !mUserAllows) {
    if (mDetailVisible) {
      actions.hideDetail = true;
      mDetailVisible = false;
    }
    if (!mTooltipShown.isEmpty()) {
      actions.hideTooltip = true;
      mTooltipShown.clear();
    }
    return actions;
  }
  const BinItem::Ptr hover = mHover.lock();
  // A tool tip shown for an older text is hidden before the current text is considered.
  if (mTooltipNeedsHiding && !mTooltipShown.isEmpty() && mTooltipShown != mText) {
    actions.hideTooltip = true;
    mTooltipShown.clear();
  }
  mTooltipNeedsHiding = false;
  // Over a button on an item the tool tip shows at once; the panel is not touched here and falls
  // through to the rest check below, so it goes 1 s after the text last changed.
  if (!mText.isEmpty() && hover) {
    if (mTooltipShown != mText) {
      actions.showTooltip = mText;
      actions.tooltipItem = hover;
      mTooltipShown = mText;
    }
  } else {
    if (!mTooltipShown.isEmpty()) {
      actions.hideTooltip = true;
      mTooltipShown.clear();
    }
    if (hover) {
      const BinItem::Ptr detail = mDetail.lock();
      // A first showing waits until t exceeds kRestSeconds: with the pointer stopped at 10.0,
      // steps at 10.95 and 11.0 do nothing, and one at 11.05 shows the panel.
      if ((!detail || !mDetailVisible) && t <= kRestSeconds) return actions;
      if (hover == detail && mDetailVisible) return actions;
      // A panel already shown for another item moves to this one at once, whatever t is.
      actions.showDetail = hover;
      mDetail = hover;
      mDetailVisible = true;
      return actions;
    }
  }
  if (t > kRestSeconds && mDetailVisible) {
    actions.hideDetail = true;
    mDetailVisible = false;
    mDetail.reset();
  }
  return actions;
}

QPointF BinHoverTracker::detailOrigin(QPointF p, const QRectF &v, QSizeF panel) {
  const double w = panel.width();
  const double h = panel.height();
  double x = p.x() + 112.5;
  // The panel goes 112.5 right of the centre unless its right edge would reach v.right (reaching
  // it exactly counts), and then 112.5 left of it.
  if (v.right() <= p.x() + 112.5 + w) x = p.x() - 112.5 - w;
  double y = p.y();
  if (p.y() < v.top()) {
    y = v.top() + 10;
  } else if (p.y() + h > v.bottom()) {
    // Example: bottom 800, h 300 and centre y 600 give 900 > 800, so y = 490.
    y = v.bottom() - h - 10;
  }
  return {x, y};
}

QPointF BinHoverTracker::detailOrigin(QPointF p, const QRectF &window, const QRectF &visible,
                                      QSizeF panel) {
  // The panel's distance from the window's edges, and half a thumbnail: what it never covers.
  constexpr double kInset = 10;
  constexpr double kThumbnailHalfWidth = 56;
  const QRectF area = window.intersected(visible).adjusted(kInset, kInset, -kInset, -kInset);
  const double w = panel.width();
  const double h = panel.height();
  // Falls back to screen-only placement when the inset window area cannot hold the panel.
  if (area.width() < w || area.height() < h) return detailOrigin(p, visible, panel);
  double x = p.x() + 112.5;
  if (x + w > area.right()) x = p.x() - 112.5 - w;
  // Example: area 10 to 590, w 300, centre x 200: x 312.5 ends too far right and -212.5 starts too
  // far left; 590 - 300 = 290 is at least 200 + 56, so x = 290. With centre 250 neither edge
  // clears the thumbnail and the screen placement is used.
  if (x < area.left()) {
    // Neither side has room at that distance: nearer, along an edge, clear of the thumbnail.
    if (area.right() - w >= p.x() + kThumbnailHalfWidth) {
      x = area.right() - w;
    } else if (area.left() + w <= p.x() - kThumbnailHalfWidth) {
      x = area.left();
    } else {
      return detailOrigin(p, visible, panel);
    }
  }
  // The clamp has a valid range because area.height() >= h was checked above.
  return {x, std::clamp(p.y(), area.top(), area.bottom() - h)};
}

QPointF BinHoverTracker::tooltipOrigin(QPointF centre, bool multipleSelected) {
  // Shifted left 33 with several selected or right 12 with one, and 73 down in both cases.
  return centre + QPointF(multipleSelected ? -33 : 12, 73);
}

}  // namespace vesk
