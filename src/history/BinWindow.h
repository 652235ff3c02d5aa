#pragma once

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <vector>

#include "history/BinItem.h"
#include "widgets/ResizeableBorderlessWindow.h"

class QLabel;
class QMenu;
#include <QMessageBox>

namespace vesk {

class Bin;
class BinDetailView;
class BinHeader;
class BinProtocol;
class BinThumbnailCache;
class BinTooltipView;
class BinView;
class HVNScrollView;
class StretchedImageView;

// The history window ("Bin"): a borderless, resizable window with a header of sort and filter
// bars over the grid of the history's captures. It zooms out of the launcher when it opens and
// back into it when it closes. From it the user reopens a capture in its editor, shares it again
// or deletes it, locally or also at its destination, through the application controller. Tab
// reaches every control, the header's from left to right, then the grid (which takes the focus
// when the window opens) and the selection's row buttons; the grid takes its keys (BinView).
// Ctrl+W closes the window; other keys that reach it are dropped. GUI thread.
class BinWindow : public ResizeableBorderlessWindow {
  Q_OBJECT
 public:
  // Frame size: 1.3 times 520 x 400.
  static constexpr double kWidth = 676;
  static constexpr double kHeight = 520;
  static constexpr int kSheetOffset = 23;  // sheets open this far below the header

  // `parent` (the application controller) may be null in tests without one.
  BinWindow(Bin &bin, BinProtocol *parent);
  ~BinWindow() override;

  // Opens the window (the history must be ready): lays the grid out again when the store's items
  // changed while it was closed, starts the hover, zooms out. An open window is brought to the
  // front.
  void display();
  // Closes it: clears the selection, zooms into the launcher, resets the filter, stops the hover.
  void closeBin();
  // Asks before deleting, with the sheet that fits (offline with shared items: local only).
  void attemptToDeleteItems(const std::vector<BinItem::Ptr> &items);
  // The delete sheet while it is open.
  QMessageBox *deleteSheet() const { return mSheet; }

  BinView &binView() const { return *mBinView; }
  BinHeader &header() const { return *mHeader; }
  BinDetailView &detailView() const { return *mDetail; }
  BinTooltipView &tooltipView() const { return *mTooltip; }
  QLabel &noItemsText() const { return *mNoItems; }
  QMenu &menu() const { return *mMenu; }
  BinThumbnailCache &thumbnailCache() const { return *mThumbnailCache; }

 protected:
  void keyPressEvent(QKeyEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  void refreshItems();
  void showOrHideNoItemsText();
  void editItem(const BinItem::Ptr &item);
  void shareItem(const BinItem::Ptr &item);
  std::vector<BinItem::Ptr> stillInHistory(const std::vector<BinItem::Ptr> &items) const;
  // Shared, or holding a copy at its destination all the same: deleted there too.
  bool isAtDestination(const BinItem::Ptr &item) const;
  void deleteLocally(const std::vector<BinItem::Ptr> &items);
  void deleteConfirmed(const std::vector<BinItem::Ptr> &items);
  void openSheet(QMessageBox *sheet);
  void animateBinOut();
  void animateBinToLauncher();

  Bin &mBin;
  BinProtocol *mParent;
  StretchedImageView *mFrameView;
  BinHeader *mHeader;
  HVNScrollView *mScrollView;
  BinView *mBinView;
  QLabel *mNoItems;
  QMenu *mMenu;
  BinThumbnailCache *mThumbnailCache;  // owned (a child)
  BinDetailView *mDetail;              // child windows, owned
  BinTooltipView *mTooltip;
  QPointer<QMessageBox> mSheet;
  QRectF mInitialFrame;
  bool mItemsChanged = true;  // the store's list changed since the grid was last laid out
};

}  // namespace vesk
