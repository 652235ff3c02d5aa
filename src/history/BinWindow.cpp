/*
 * Builds and runs the history window. The constructor assembles the frame image, header, scrolling
 * grid, empty-history label, popups, thumbnail cache and menu, then connects the grid's edit,
 * share and delete requests and the store's change signal to this window. Opening goes through
 * display, which starts the grid's view activity, brings the grid up to date with the store and
 * zooms out; closeBin undoes this and empties the cache. Store changes that arrive while the
 * window is hidden only set mItemsChanged, and display lays the grid out once from it. A delete
 * always goes through a confirmation sheet before it touches the store or the controller.
 */
#include "history/BinWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "core/Localization.h"
#include "history/Bin.h"
#include "history/BinDetailView.h"
#include "history/BinHeader.h"
#include "history/BinProtocol.h"
#include "history/BinThumbnailCache.h"
#include "history/BinTooltipView.h"
#include "history/BinView.h"
#include "platform/ScreenGeometry.h"
#include "platform/UserDefaults.h"
#include "sharing/DestinationOffers.h"
#include "sharing/ReachabilityChecker.h"
#include "sharing/RedirectManager.h"
#include "widgets/AMButtonBar.h"
#include "widgets/HVNScrollView.h"
#include "widgets/ImageAnimator.h"
#include "widgets/NamedImage.h"
#include "widgets/StretchedImageView.h"
#include "widgets/ViewSnapshot.h"

namespace vesk {
namespace {

// Insets, in pixels, of the header and grid inside the frame image: kSide on the left and right,
// kTop above the header, kBottom below the grid.
constexpr int kSide = 7;
constexpr int kTop = 3;
constexpr int kBottom = 14;

}  // namespace

BinWindow::BinWindow(Bin &bin, BinProtocol *parent)
    : ResizeableBorderlessWindow({}, QStringLiteral("Bin")), mBin(bin), mParent(parent) {
  setListedInTaskbar(true);  // a window the user switches to
  makeTransparent(Transparency::Transparent);
  setShapeSource(ShapeSource::Frame);  // the frame image is the outline
  setResizable(BorderlessDragTracker::Resizable::Yes);
  setMovableByWindowBackground(BorderlessDragTracker::Movable::Yes);
  setMinimumSize(300, 200);

  mFrameView = new StretchedImageView(this);
  mFrameView->setSliceTop(32, 7, 32, 7);
  mFrameView->setTheImage(NamedImage::load(QStringLiteral("BinWindow"), devicePixelRatioF()));
  // Mouse events pass through the frame image to the window beneath it, which moves and resizes
  // the borderless window, and to the header and grid laid over it.
  mFrameView->setAttribute(Qt::WA_TransparentForMouseEvents);

  mHeader = new BinHeader(this);
  mScrollView = new HVNScrollView(this);
  mScrollView->setWidgetResizable(true);
  mScrollView->setFrameShape(QFrame::NoFrame);
  mScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mScrollView->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  mScrollView->setFocusPolicy(Qt::NoFocus);  // the grid inside takes the keys
  // Created without a parent; setWidget gives the scroll area ownership of it.
  mBinView = new BinView;
  mScrollView->setWidget(mBinView);
  // Background fills are off in the scroll area, its viewport and the grid, so the frame image
  // shows through behind the captures.
  mScrollView->viewport()->setAutoFillBackground(false);
  mBinView->setAutoFillBackground(false);

  mNoItems = new QLabel(veskText("Your History is empty. Captures you share appear here."), this);
  mNoItems->setAlignment(Qt::AlignCenter);
  mNoItems->setWordWrap(true);
  mNoItems->setStyleSheet(QStringLiteral("color: #c8c8c8; font-size: 14px;"));

  mDetail = new BinDetailView(this);
  mTooltip = new BinTooltipView(this);
  mBinView->setPopups(mDetail, mTooltip);
  // Owned as a child of this window; closeBin empties it and the grid reads thumbnails from it.
  mThumbnailCache = new BinThumbnailCache(BinThumbnailCache::kDefaultCapacity, this);
  mBinView->setThumbnailCache(mThumbnailCache);
  // Badging is on when the stored BadgeSharedItems integer is non-zero.
  mBinView->setBadgeSharedItems(
      UserDefaults::standard().integerForKey(QStringLiteral("BadgeSharedItems")) != 0);

  mMenu = new QMenu(this);
  mMenu->addAction(veskText("About Vesk"), this, [this] {
    QMessageBox::about(this, veskText("About Vesk"),
                       veskText("Vesk %1").arg(QStringLiteral(VESK_VERSION)));
  });
  // One menu entry per offered home page. Each lambda keeps its own copy of the tag, so it stays
  // valid after the loop's page reference is gone.
  for (const DestinationOffers::HomePage &page : DestinationOffers::homePages()) {
    const QString tag = QString::fromLatin1(page.redirectTag);
    mMenu->addAction(veskText(page.menuText), this,
                     [tag] { RedirectManager::launchRedirectTag(tag); });
  }
  mMenu->addAction(veskText("Holvane Home Page"), this,
                   [] { RedirectManager::launchRedirectTag(QStringLiteral("holvanehome")); });
  mMenu->addSeparator();
  mMenu->addAction(veskText("Quit Vesk"), this, [] { QApplication::quit(); });
  // The menu pops up just below the menu button's bottom-left corner, in global coordinates.
  connect(&mHeader->menuButton(), &QPushButton::clicked, this, [this] {
    mMenu->popup(mHeader->menuButton().mapToGlobal(QPoint(0, mHeader->menuButton().height())));
  });
  connect(&mHeader->closeBox(), &QPushButton::clicked, this, &BinWindow::closeBin);
  // The window manager's close is the close box's: hidden alone, the window would keep its decoded
  // thumbnails and its hover running.
  setCloseHandler([this] { closeBin(); });

  AMButtonBar &sortBar = mHeader->sortBar();
  sortBar.setDelegate(mBinView);
  // The window starts sorted by Date and filtered to Both; closeBin resets the filter bar through
  // the grid.
  sortBar.selectItemWithIdentifier(QStringLiteral("Date"));
  AMButtonBar &filterBar = mHeader->filterBar();
  filterBar.selectItemWithIdentifier(QStringLiteral("Both"));
  filterBar.setDelegate(mBinView);

  // Tab goes along the header from left to right, then into the grid and the selection's row
  // buttons.
  std::vector<QWidget *> tabStops{&mHeader->closeBox()};
  for (AMButtonBar *bar : {&sortBar, &filterBar}) {
    for (QAbstractButton *item : bar->itemButtons()) tabStops.push_back(item);
  }
  tabStops.push_back(&mHeader->menuButton());
  tabStops.push_back(mBinView);
  for (QWidget *button : mBinView->rowButtons()) tabStops.push_back(button);
  // Chains each stop to the next one: for stops A, B, C this sets A→B, then B→C.
  for (std::size_t i = 1; i < tabStops.size(); ++i) setTabOrder(tabStops[i - 1], tabStops[i]);

  connect(mBinView, &BinView::editRequested, this, &BinWindow::editItem);
  connect(mBinView, &BinView::shareRequested, this, &BinWindow::shareItem);
  connect(mBinView, &BinView::deleteRequested, this, &BinWindow::attemptToDeleteItems);
  // Store changes reach refreshItems, which only marks them while the window is hidden.
  connect(&mBin, &Bin::binNeedsUpdating, this, &BinWindow::refreshItems);

  // Centred on the primary screen, hidden until displayed.
  const QRectF screen = ScreenGeometry::frameOfScreen(QGuiApplication::primaryScreen());
  // Worked example: a 1920 x 1080 screen frame at the origin gives a 676 x 520 frame at (622,
  // 280).
  mInitialFrame =
      QRectF(screen.center().x() - kWidth / 2, screen.center().y() - kHeight / 2, kWidth, kHeight);
  setFrame(mInitialFrame);
  // The window is still hidden here, so this only leaves mItemsChanged true and the first display
  // lays the grid out.
  refreshItems();
}

// Turns the grid's view activity off, as closeBin does, before the window's children go.
BinWindow::~BinWindow() { mBinView->activateView(false); }

void BinWindow::resizeEvent(QResizeEvent *event) {
  ResizeableBorderlessWindow::resizeEvent(event);
  // Runs on every resize. The frame fills the window, the header spans the top inside the side
  // insets, and the grid fills the rest down to kBottom above the bottom edge. For example, a 676
  // x 520 window with header height H gives a grid of 662 x (503 − H) at (7, 3 + H). The
  // empty-history text takes the grid's rectangle, 20 pixels narrower on each side.
  mFrameView->setGeometry(rect());
  mHeader->setGeometry(kSide, kTop, width() - 2 * kSide, BinHeader::kHeight);
  const QRect grid(kSide, kTop + BinHeader::kHeight, width() - 2 * kSide,
                   height() - kTop - BinHeader::kHeight - kBottom);
  mScrollView->setGeometry(grid);
  mNoItems->setGeometry(grid.adjusted(20, 0, -20, 0));
}

void BinWindow::refreshItems() {
  // Closed, the grid waits for the next display: adds and deletes while it is closed (shares, a
  // delete at a destination) cost a large history no layout each.
  if (!isVisible()) {
    mItemsChanged = true;
    return;
  }
  mItemsChanged = false;
  mBinView->setItems(mBin.binItems());
  showOrHideNoItemsText();
}

void BinWindow::showOrHideNoItemsText() {
  // Visibility follows the store's list rather than the grid's, so it is correct even while the
  // grid's layout is deferred.
  const bool any = !mBin.binItems().empty();
  mScrollView->setVisible(any);
  mNoItems->setVisible(!any);
}

void BinWindow::display() {
  // Already open: the window is only brought forward and activated, with no new read and no zoom.
  if (isVisible()) {
    QApplication::setActiveWindow(this);
    raise();
    activateWindow();
    return;
  }
  // Thumbnails are decoded for the rows drawn, on the cache's worker, not for the whole history.
  mBinView->activateView(true);
  // The store's list is kept right by its own adds and deletes; the history is read again only
  // when item folders came or went behind the program's back.
  mBin.findItemsChangedElsewhere();
  // The grid is laid out only when refreshItems deferred a change. The flag starts true, so the
  // first display always lays it out.
  if (mItemsChanged) {
    mItemsChanged = false;
    mBinView->setItems(mBin.binItems());
  }
  showOrHideNoItemsText();
  // The keys go to the captures first.
  mBinView->setFocus(Qt::ActiveWindowFocusReason);
  // The window is shown from here, either directly or through the zoom.
  animateBinOut();
}

void BinWindow::closeBin() {
  // Rejects an open sheet first, so no question stays open over a closed window.
  if (mSheet && mSheet->isVisible()) mSheet->reject();
  mBinView->deselectAll();
  animateBinToLauncher();
  mBinView->resetFilter(mHeader->filterBar());
  mBinView->activateView(false);
  // Emptied last, after the grid's view activity has stopped, so no decoded thumbnails stay in
  // memory while the window is closed.
  mThumbnailCache->clear();
}

void BinWindow::animateBinOut() {
  const QRectF near = mParent ? mParent->animationDestFrameNearSun() : QRectF();
  // With no controller, or an empty destination rectangle, there is no zoom and the window simply
  // appears.
  if (near.width() == 0 && near.height() == 0) {
    show();
    raise();
    activateWindow();
    return;
  }
  ImageAnimator &animator = ImageAnimator::sharedAnimator();
  // The animator draws a snapshot of this window growing from the launcher's rectangle to the
  // window's frame over 500 ms, as the window comes out.
  animator.setImage(ViewSnapshot::snapshot(*this));
  animator.setAnimatedWindow(this);
  animator.setDuration(500);
  animator.setAnimationBlockingMode(ImageAnimator::BlockingMode::NonBlocking);
  animator.setAnimation({near, frame(), ImageAnimator::Animation::Effect::None});
  animator.setComingOut(ImageAnimator::ComingOut::Yes);
  animator.startAnimation();
}

void BinWindow::animateBinToLauncher() {
  const QRectF near = mParent ? mParent->animationDestFrameNearSun() : QRectF();
  // A window that is already hidden is hidden again without any animation, as is one with no
  // destination rectangle.
  if ((near.width() == 0 && near.height() == 0) || !isVisible()) {
    hide();
    return;
  }
  ImageAnimator &animator = ImageAnimator::sharedAnimator();
  animator.setImage(ViewSnapshot::snapshot(*this));
  animator.setAnimatedWindow(this);
  // The closing zoom runs from the frame to the launcher in 250 ms, half the opening zoom's time.
  animator.setDuration(250);
  animator.setAnimationBlockingMode(ImageAnimator::BlockingMode::NonBlocking);
  animator.setAnimation({frame(), near, ImageAnimator::Animation::Effect::None});
  animator.setComingOut(ImageAnimator::ComingOut::No);
  animator.startAnimation();
}

void BinWindow::keyPressEvent(QKeyEvent *event) {
  // Only the Control bit is tested, so Ctrl+W closes the window even with extra modifiers such as
  // Shift.
  if (event->key() == Qt::Key_W && (event->modifiers() & Qt::ControlModifier)) {
    closeBin();
  }
  event->accept();  // every other key that gets here is dropped
}

void BinWindow::editItem(const BinItem::Ptr &item) {
  // With no item, or no controller (as in tests), nothing opens.
  if (!item || !mParent) return;
  // Videos and images open in different editors, each given the item's capture information.
  if (item->isVideo()) {
    mParent->openBinVideoInEditor(item->captureInfo());
  } else {
    mParent->openBinImageInEditor(item->captureInfo());
  }
}

void BinWindow::shareItem(const BinItem::Ptr &item) {
  // Same guard as editItem: with no item or no controller, nothing is shared.
  if (item && mParent) mParent->shareFromBin(item->captureInfo());
}

void BinWindow::openSheet(QMessageBox *sheet) {
  // Only one sheet is open at a time: an open sheet is rejected before the new one takes its
  // place.
  if (mSheet && mSheet->isVisible()) mSheet->reject();
  mSheet = sheet;
  // Deleted once closed; mSheet is a QPointer, so it then reads null and deleteSheet returns null.
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  // The keys come back to the grid: with no window manager to hand them back, the window the
  // sheet leaves would not be the active one again.
  connect(sheet, &QMessageBox::finished, this, [this] {
    if (isVisible()) activateWindow();
  });
  // Window-modal, so the sheet blocks input to this window only.
  sheet->setWindowModality(Qt::WindowModal);
  sheet->setIcon(QMessageBox::Warning);
  sheet->adjustSize();
  // Below the header, centred across the window.
  const QPoint below = mapToGlobal(QPoint(0, mHeader->geometry().bottom() + 1 + kSheetOffset));
  // Placed before and again after open(), so it is at this spot once it is shown. For example, a
  // window 676 wide and a sheet 300 wide put the sheet 188 pixels in from the window's left edge.
  sheet->move(below.x() + (width() - sheet->width()) / 2, below.y());
  sheet->open();
  sheet->move(below.x() + (width() - sheet->width()) / 2, below.y());
}

void BinWindow::attemptToDeleteItems(const std::vector<BinItem::Ptr> &items) {
  if (items.empty()) return;
  // An item needs the network when it says so, or when it is not marked online but the controller
  // holds a copy of it at its destination.
  const bool needsInternet = std::ranges::any_of(items, [this](const auto &item) {
    return item->requiresInternetAccess() || (!item->isOnline() && isAtDestination(item));
  });
  // The reachability check is bounded; only asked when an item lives on the Internet.
  if (needsInternet && !isConnected()) {
    // The offline case only offers removal from the history; hosted copies are left where they
    // are.
    auto *sheet = new QMessageBox(this);
    sheet->setText(veskText("Vesk cannot connect to the Internet"));
    sheet->setInformativeText(veskText(
        "Your content will remain at the hosted location. Vesk can only delete it from your "
        "History. Proceed?"));
    QPushButton *remove =
        sheet->addButton(localizedString("Delete from History", "Common"), QMessageBox::AcceptRole);
    sheet->addButton(localizedString("Cancel", "Common"), QMessageBox::RejectRole);
    sheet->setDefaultButton(remove);
    connect(
        sheet, &QMessageBox::finished, this,
        [this, sheet, remove, items] {
          // Only an explicit click on the Delete button removes the items; any other way of
          // closing the sheet keeps them.
          if (sheet->clickedButton() == remove) deleteLocally(items);
        },
        Qt::SingleShotConnection);
    openSheet(sheet);
    return;
  }
  // The text depends on the count: one item reads "capture" and "it", more read "captures" and
  // "them".
  const bool one = items.size() == 1;
  auto *sheet = new QMessageBox(this);
  sheet->setText(one ? veskText("Delete capture") : veskText("Delete captures"));
  sheet->setInformativeText(
      veskText("Deleting the selected %1 will delete %2 from both your History")
          .arg(one ? veskText("capture") : veskText("captures"),
               one ? veskText("it") : veskText("them")) +
      veskText(" AND the stored location!"));
  QPushButton *remove = sheet->addButton(veskText("Delete"), QMessageBox::AcceptRole);
  sheet->addButton(veskText("Cancel"), QMessageBox::RejectRole);
  sheet->setDefaultButton(remove);
  // One answer per sheet: a sheet closed again later (a new one replacing it) deletes nothing.
  connect(
      sheet, &QMessageBox::finished, this,
      [this, sheet, remove, items] {
        if (sheet->clickedButton() == remove) deleteConfirmed(items);
      },
      Qt::SingleShotConnection);
  openSheet(sheet);
}

std::vector<BinItem::Ptr> BinWindow::stillInHistory(const std::vector<BinItem::Ptr> &items) const {
  // The store may have changed while the sheet was open (a delete at a destination landed).
  std::vector<BinItem::Ptr> kept;
  for (const auto &item : items) {
    // Each item is kept only if an equal Ptr is still in the store's current list, so an item that
    // is already gone is not deleted a second time.
    if (std::ranges::find(mBin.binItems(), item) != mBin.binItems().end()) kept.push_back(item);
  }
  return kept;
}

bool BinWindow::isAtDestination(const BinItem::Ptr &item) const {
  // An online item counts directly. Otherwise the controller is asked whether it holds a copy
  // online; with no controller the answer is no.
  return item->isOnline() || (mParent && mParent->holdsCopyOnline(item->captureInfo()));
}

void BinWindow::deleteLocally(const std::vector<BinItem::Ptr> &items) {
  // Removes the items from the store only; nothing is deleted at a destination.
  for (const auto &item : stillInHistory(items)) mBin.deleteBinItem(item);
  refreshItems();
}

void BinWindow::deleteConfirmed(const std::vector<BinItem::Ptr> &items) {
  QList<BinItem::Ptr> shared;
  for (const auto &item : stillInHistory(items)) {
    // Items at a destination are collected and handed to the controller in one list; the rest are
    // removed from the store here.
    if (isAtDestination(item)) {
      shared.append(item);
    } else {
      mBin.deleteBinItem(item);
    }
  }
  // The grid is refreshed for the local deletes before the controller is called. The controller is
  // called even when the shared list is empty.
  refreshItems();
  if (mParent) mParent->deleteSharedItems(shared);
}

}  // namespace vesk
