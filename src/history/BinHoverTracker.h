#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>

#include "history/BinItem.h"

namespace vesk {

// When the history grid shows its detail panel and its button tool tips. The panel shows once the
// pointer has rested 1 s on an item, follows the pointer from item to item at once while shown, and
// goes 1 s after the pointer leaves the items or moves onto a button; a button's tool tip shows at
// once. Times are seconds on any steady clock the caller passes in. Hover and detail are held by
// item, so an item removed meanwhile is never shown. GUI thread.
class BinHoverTracker {
 public:
  static constexpr double kRestSeconds = 1.0;

  // What one step asks the view to do.
  struct Actions {
    bool hideDetail = false;
    bool hideTooltip = false;
    QString showTooltip;  // non-empty: show this text at tooltipItem
    BinItem::Ptr tooltipItem;
    BinItem::Ptr showDetail;  // fill the panel with it and place it at its cell
  };

  // The pointer entered or left the visible grid.
  void entered(double now);
  void left(double now);
  // The user switched details off or on (off hides the panel at the next step).
  void setUserAllowsDetail(bool allows) { mUserAllows = allows; }
  // The pointer moved: over `item` (or none) with a button's text (or none).
  void moved(const BinItem::Ptr &item, const QString &text, double now);
  // Every 0.05 s while not settled. `exists` says whether an item is still in the grid.
  template <typename Exists>
  Actions step(double now, Exists exists) {
    if (mHover.lock() && !exists(mHover.lock().get())) mHover.reset();
    if (mDetail.lock() && !exists(mDetail.lock().get())) mDetail.reset();
    return step(now);
  }
  Actions step(double now);

  // True when a step without new pointer events would change nothing (the caller may stop
  // stepping until the pointer moves or the items change).
  bool isSettled() const;

  // Forgets everything (the window closed).
  void reset();

  // Where the detail panel goes (Qt global coordinates, y down) for the thumbnail centre `centre`
  // on a screen whose free area is `visible`: beside the thumbnail, right unless it would leave the
  // screen, its top at the centre's height but kept 10 inside the screen.
  static QPointF detailOrigin(QPointF centre, const QRectF &visible, QSizeF panel);
  // The same kept inside `window` (the history window's frame) where it fits there: beside the
  // thumbnail as above, else as near it as the window allows without covering it; in a window
  // too small for that, as on the screen.
  static QPointF detailOrigin(QPointF centre, const QRectF &window, const QRectF &visible,
                              QSizeF panel);
  // Where a button's tool tip goes for the thumbnail centre: right of it with one item selected,
  // left with several, below the button row.
  static QPointF tooltipOrigin(QPointF centre, bool multipleSelected);

 private:
  bool mInside = false;
  bool mUserAllows = true;
  double mStart = 0;
  std::weak_ptr<BinItem> mHover;
  std::weak_ptr<BinItem> mDetail;
  bool mDetailVisible = false;
  QString mText;
  QString mTooltipShown;
  bool mTooltipNeedsHiding = false;
};

}  // namespace vesk
