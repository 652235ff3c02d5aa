#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "history/BinGrid.h"
#include "history/BinHoverTracker.h"
#include "widgets/AMButtonBar.h"

class QPushButton;

namespace vesk {

class BinDetailView;
class BinThumbnailCache;
class BinTooltipView;

// The history grid: draws the cells that are exposed, selects on clicks and keys, opens, shares or
// deletes through its signals, and runs the hover that shows the detail panel and the button tool
// tips. The keys act from the current cell (BinGrid): the arrows, Home and End move the selection
// (with Shift extend it, with Ctrl move only the current cell), Space adds the current cell to the
// selection or takes it out, Return opens it and Delete asks to delete the selection; once the keys
// are used the current cell shows the focus ring. For assistive tools the grid is one list whose
// children are the cells in index order, each with its frame on screen (a click there selects it)
// and its actions (select, View, Share, Delete), and the row buttons of the selection are buttons
// named "View", "Share" and "Delete" over the squares drawn for them, which Tab reaches after the
// grid. GUI thread.
class BinView : public QWidget, public AMButtonBarDelegate {
  Q_OBJECT
 public:
  static constexpr int kHoverIntervalMs = 50;
  // The small thumbnail of an item as far as it is loaded; null when it is not (yet).
  using ThumbnailSource = std::function<QImage(const BinItem &)>;

  explicit BinView(QWidget *parent = nullptr);
  ~BinView() override;

  // The panel and tool tip windows the hover shows (owned by the window).
  void setPopups(BinDetailView *detail, BinTooltipView *tooltip);
  void setThumbnailSource(ThumbnailSource source);
  // Thumbnails from the cache: the rows on screen and a margin are asked for as they are drawn.
  void setThumbnailCache(BinThumbnailCache *cache);
  // A steady clock in seconds for the hover (tests pass their own).
  void setClock(std::function<double()> clock) { mClock = std::move(clock); }

  // The store's items changed: cells rebuilt, selection, hover and detail following their items.
  void setItems(std::vector<BinItem::Ptr> items);
  const BinGrid &grid() const { return mGrid; }
  void setFilter(int filter);
  void resetFilter(AMButtonBar &filterBar);
  void setSort(BinGrid::Sort sort);
  void deselectAll();
  // Starts (true) or stops the hover; stopping hides the panel and the tool tip. While active the
  // hover timer runs only while the pointer moves over the grid, a rest or a hide is pending or
  // thumbnails are loading, so an idle open window does not wake the program.
  void activateView(bool active);
  bool isActive() const { return mActive; }
  bool hoverTimerRunning() const { return mHoverTimer.isActive(); }
  // The user switched the detail panel on or off.
  void setUserAllowsDetail(bool allows) { mHover.setUserAllowsDetail(allows); }
  void setBadgeSharedItems(bool badge) { mBadgeShared = badge; }
  // One hover step now (the timer runs it every 0.05 s while anything is pending).
  void hoverTimer();
  // Cells as an assistive tool names and describes them.
  static QString accessibleDescription(BinItem &item);
  // What an assistive tool does to the cell at `index`: selects it alone, as a click on it does,
  // then for View, Share and Delete presses that row button of it.
  enum class CellAction { Select, View, Share, Delete };
  void actOnCell(int index, CellAction action);
  // The cell an assistive tool reads as having the focus: the current cell (the one last clicked,
  // acted on or moved to with the keys); null for none.
  BinItem::Ptr focusItem() const;
  // The row buttons in Tab order: View, Share, Delete.
  std::vector<QWidget *> rowButtons() const;

  void buttonBarSelectionDidChange(AMButtonBar &bar, const QStringList &selectedItems) override;

 Q_SIGNALS:
  void editRequested(const BinItem::Ptr &item);
  void shareRequested(const BinItem::Ptr &item);
  void deleteRequested(const std::vector<BinItem::Ptr> &items);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void hideEvent(QHideEvent *event) override;

 private:
  void relayout();
  void applyClick(const BinGrid::Click &click);
  // What a key asks for, done, with the current cell scrolled into view and its ring shown.
  void applyKey(const BinGrid::Click &click);
  void repaintCurrentCell();
  void placeRowButtons();
  void renewAccessibleCells();
  // Tells assistive tools what the selection became: each cell that left or joined it (when many
  // did, that the list's selection changed), and the focus on `chosen` (the cell clicked or acted
  // on) while it is selected.
  void announceSelection(const BinItem::Ptr &chosen);
  void requestThumbnailsAround(const QRect &visible);
  double now() const { return mClock(); }
  // Something may change at a later step: keep stepping.
  void wakeHover();
  // Tells the hover what lies under the pointer at `position` (the view's coordinates).
  void pointerAt(QPointF position);
  QImage thumbnailFor(const BinItem &item) const;
  QSizeF imageSizeFor(const BinItem &item) const;

  BinGrid mGrid;
  BinHoverTracker mHover;
  ThumbnailSource mThumbnails;
  QTimer mHoverTimer;
  QElapsedTimer mElapsed;
  std::function<double()> mClock;
  QPointer<BinThumbnailCache> mCache;
  QPointer<BinDetailView> mDetail;
  QPointer<BinTooltipView> mTooltip;
  bool mKeysInUse = false;  // the focus came from the keys or they were used since the last click
  bool mActive = false;
  bool mBadgeShared = false;
  bool mThumbnailsPending = false;
  QPushButton *mViewButton;
  QPushButton *mShareButton;
  QPushButton *mDeleteButton;
  QImage mVideoBadge, mSharedBadge, mViewImage, mShareImage, mDeleteImage, mNoThumb;
  QFont mInfoFont;
};

}  // namespace vesk
