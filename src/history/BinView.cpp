#include "history/BinView.h"

#include <QAccessible>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <algorithm>
#include <optional>
#include <utility>

#include "core/Localization.h"
#include "history/BinDetailView.h"
#include "history/BinThumbnailCache.h"
#include "history/BinTooltipView.h"
#include "history/BinViewAccessible.h"
#include "widgets/FocusRing.h"
#include "widgets/NamedImage.h"

static void initHistoryWindowArt() { Q_INIT_RESOURCE(history); }

namespace vesk {
namespace {

QPushButton *rowButton(QWidget *parent, const QString &name) {
  auto *button = new QPushButton(parent);
  button->setFlat(true);
  button->setAccessibleName(name);
  button->setAttribute(Qt::WA_TransparentForMouseEvents);  // the grid takes the pointer itself
  button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; } ") +
                        FocusRing::styleSheetRule(QStringLiteral("QPushButton"), 4));
  // Tab reaches the row after the grid; Space, Return or Enter presses the button. The other keys
  // go on to the grid, so the arrows still move the selection, the row with it.
  button->setFocusPolicy(Qt::TabFocus);
  button->setAutoDefault(true);
  button->hide();
  return button;
}

}  // namespace

BinView::BinView(QWidget *parent)
    : QWidget(parent), mGrid([this](const BinItem &item) { return imageSizeFor(item); }) {
  static const bool artLoaded = (initHistoryWindowArt(), true);
  Q_UNUSED(artLoaded);
  installBinViewAccessibility();
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(localizedString("History items", "Vesk"));
  mElapsed.start();
  mClock = [this] { return mElapsed.nsecsElapsed() / 1e9; };
  mThumbnails = [](const BinItem &item) { return item.smallThumbnailIfLoaded(); };
  mHoverTimer.setInterval(kHoverIntervalMs);
  connect(&mHoverTimer, &QTimer::timeout, this, &BinView::hoverTimer);

  const qreal ratio = devicePixelRatioF();
  mVideoBadge = NamedImage::load(QStringLiteral("BinVideoBadge"), ratio);
  mSharedBadge = NamedImage::load(QStringLiteral("HRBadge"), ratio);
  mViewImage = NamedImage::load(QStringLiteral("BinViewButton"), ratio);
  mShareImage = NamedImage::load(QStringLiteral("BinShareButton"), ratio);
  mDeleteImage = NamedImage::load(QStringLiteral("BinDeleteButton"), ratio);
  mNoThumb = BinItem::noThumbnailImage();
  mInfoFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  mInfoFont.setPixelSize(9);  // the mini control size

  mViewButton = rowButton(this, localizedString("View", "Vesk"));
  mShareButton = rowButton(this, localizedString("Share", "Vesk"));
  mDeleteButton = rowButton(this, localizedString("Delete", "Vesk"));
  // An assistive tool's press acts as a click on the square the button stands over.
  for (QPushButton *button : {mViewButton, mShareButton, mDeleteButton}) {
    connect(button, &QPushButton::clicked, this, [this, button] {
      applyClick(mGrid.mouseDown(QRectF(button->geometry()).center(), 1, false));
    });
  }
}

BinView::~BinView() { mHoverTimer.stop(); }

void BinView::setPopups(BinDetailView *detail, BinTooltipView *tooltip) {
  mDetail = detail;
  mTooltip = tooltip;
}

void BinView::setThumbnailSource(ThumbnailSource source) {
  mThumbnails = std::move(source);
  mGrid.refreshImageSizes();
  update();
}

void BinView::setThumbnailCache(BinThumbnailCache *cache) {
  mCache = cache;
  setThumbnailSource([cache](const BinItem &item) { return cache->lookup(item); });
  connect(cache, &BinThumbnailCache::thumbnailsLoaded, this, [this] {
    update(visibleRegion());
    wakeHover();  // the detail panel may wait for its thumbnail
  });
}

void BinView::requestThumbnailsAround(const QRect &visible) {
  // The rows on screen first, then two rows either side.
  const int columns = mGrid.columns();
  const auto &cells = mGrid.cells();
  const int firstRow = std::max(0, int(visible.top() / BinItemRep::kCellHeight));
  const int lastRow = int(visible.bottom() / BinItemRep::kCellHeight);
  std::vector<BinItem::Ptr> wanted;
  const auto addRow = [&](int row) {
    for (int i = row * columns; i < (row + 1) * columns && i < int(cells.size()); ++i) {
      if (i >= 0) wanted.push_back(cells[std::size_t(i)]->binItem());
    }
  };
  for (int row = firstRow; row <= lastRow; ++row) addRow(row);
  for (int step = 1; step <= 2; ++step) {
    addRow(lastRow + step);
    if (firstRow - step >= 0) addRow(firstRow - step);
  }
  mCache->request(wanted);
}

QImage BinView::thumbnailFor(const BinItem &item) const {
  return mThumbnails ? mThumbnails(item) : QImage();
}

QSizeF BinView::imageSizeFor(const BinItem &item) const {
  const QImage image = thumbnailFor(item);
  return image.isNull() ? QSizeF() : QSizeF(image.size()) / image.devicePixelRatio();
}

void BinView::setItems(std::vector<BinItem::Ptr> items) {
  mGrid.setItems(std::move(items));
  relayout();
  wakeHover();  // the hovered or detailed item may be gone
}

void BinView::setFilter(int filter) {
  mGrid.setFilter(filter);
  relayout();
}

void BinView::resetFilter(AMButtonBar &filterBar) {
  setFilter(BinGrid::Both);
  filterBar.selectItemWithIdentifier(QStringLiteral("Both"));
}

void BinView::setSort(BinGrid::Sort sort) {
  mGrid.setSort(sort);
  relayout();
}

void BinView::deselectAll() {
  mGrid.deselectAll();
  placeRowButtons();
  announceSelection(nullptr);
  update();
}

BinItem::Ptr BinView::focusItem() const {
  const BinItemRep *cell = mGrid.currentCell();
  return cell ? cell->binItem() : nullptr;
}

std::vector<QWidget *> BinView::rowButtons() const {
  return {mViewButton, mShareButton, mDeleteButton};
}

void BinView::announceSelection(const BinItem::Ptr &chosen) {
  const BinGrid::SelectionChanges changes = mGrid.takeSelectionChanges();
  if (!QAccessible::isActive()) return;
  if (changes.many) {
    // Shift+End over a large history: one event for the list, not two D-Bus signals a cell.
    BinViewAccessible::selectionChangedWithin(*this);
  } else {
    for (const bool joined : {false, true}) {
      for (const auto &[item, selected] : changes.items)
        if (selected == joined)
          BinViewAccessible::cellChanged(
              *this, *item, joined ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
    }
  }
  if (chosen) BinViewAccessible::cellChanged(*this, *chosen, QAccessible::Focus);
}

void BinView::buttonBarSelectionDidChange(AMButtonBar &, const QStringList &selectedItems) {
  const QString first = selectedItems.value(0);
  if (first == QLatin1String("Date")) {
    setSort(BinGrid::Sort::Date);
  } else if (first == QLatin1String("Size")) {
    setSort(BinGrid::Sort::Size);
  } else if (first == QLatin1String("Images")) {
    setFilter(BinGrid::Images);
  } else if (first == QLatin1String("Videos")) {
    setFilter(BinGrid::Videos);
  } else if (first == QLatin1String("Both")) {
    setFilter(BinGrid::Both);
  }
}

void BinView::relayout() {
  mGrid.setViewWidth(width());
  const int height = int(std::ceil(mGrid.viewHeight()));
  if (minimumHeight() != height) setMinimumHeight(height);
  placeRowButtons();
  // The cells are made anew; assistive tools read their states again.
  (void)mGrid.takeSelectionChanges();
  renewAccessibleCells();
  update();
}

void BinView::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  if (mGrid.setViewWidth(width())) relayout();
}

void BinView::renewAccessibleCells() {
  if (QAccessible::isActive()) {
    BinViewAccessible::cellsRenewed(*this);
  }
}

void BinView::paintEvent(QPaintEvent *event) {
  QPainter painter(this);
  const QRect exposed = event->rect();
  const bool several = mGrid.multipleSelected();
  BinItemRep::Look look;
  look.multipleSelected = several;
  look.badgeShared = mBadgeShared;
  look.videoBadge = mVideoBadge;
  look.sharedBadge = mSharedBadge;
  look.viewButton = mViewImage;
  look.shareButton = mShareImage;
  look.deleteButton = mDeleteImage;
  look.infoFont = mInfoFont;
  for (const auto &cell : mGrid.cells()) {
    if (!cell->dirtyRect().intersects(exposed)) continue;
    const BinItem &item = *cell->binItem();
    QImage image = thumbnailFor(item);
    if (image.isNull()) {
      mThumbnailsPending = true;
      image = mNoThumb;
    }
    const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
    const QSizeF laidOut =
        cell->imageSize().isEmpty() ? BinItemRep::noThumbSize() : cell->imageSize();
    if (size != laidOut && image.cacheKey() != mNoThumb.cacheKey())
      cell->setImageSize(size, mGrid.columns());
    look.thumbnail = image;
    look.selected = mGrid.isSelected(&item);
    cell->draw(painter, look);
  }
  // Where the keys act, once they are used: a ring just inside the current cell's frame.
  if (const BinItemRep *current = mGrid.currentCell();
      current && mKeysInUse && hasFocus() && current->dirtyRect().intersects(exposed)) {
    FocusRing::paint(painter, current->selectionFrame().adjusted(1, 1, -1, -1), 7);
  }
  if (mCache && mThumbnailsPending) {
    mThumbnailsPending = false;
    requestThumbnailsAround(visibleRegion().boundingRect());
  } else if (mThumbnailsPending) {
    wakeHover();  // no cache to signal them: look again at the next step
  }
}

void BinView::keyPressEvent(QKeyEvent *event) {
  static constexpr std::pair<int, BinGrid::Move> kMoves[] = {
      {Qt::Key_Left, BinGrid::Move::Left},  {Qt::Key_Right, BinGrid::Move::Right},
      {Qt::Key_Up, BinGrid::Move::Up},      {Qt::Key_Down, BinGrid::Move::Down},
      {Qt::Key_Home, BinGrid::Move::First}, {Qt::Key_End, BinGrid::Move::Last},
  };
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const bool plain = modifiers == Qt::NoModifier;
  const int key = event->key();
  const bool toggle = key == Qt::Key_Space && (plain || modifiers == Qt::ControlModifier);
  const bool open = (key == Qt::Key_Return || key == Qt::Key_Enter) && plain;
  const bool remove = (key == Qt::Key_Delete || key == Qt::Key_Backspace) && plain;
  if (toggle || open || remove) {
    // Once for a held key: one editor, one question, no cell flickering in and out.
    if (!event->isAutoRepeat())
      applyKey(toggle ? mGrid.toggleCurrent()
               : open ? mGrid.openCurrent()
                      : mGrid.deleteSelection());
    return;
  }
  const auto *move = std::ranges::find(kMoves, key, &std::pair<int, BinGrid::Move>::first);
  std::optional<BinGrid::MoveMode> mode;
  if (plain) {
    mode = BinGrid::MoveMode::Select;
  } else if (modifiers == Qt::ShiftModifier) {
    mode = BinGrid::MoveMode::Extend;
  } else if (modifiers == Qt::ControlModifier) {
    mode = BinGrid::MoveMode::FocusOnly;
  }
  if (move != std::end(kMoves) && mode) {
    applyKey(mGrid.moveCurrent(move->second, *mode));
    return;
  }
  QWidget::keyPressEvent(event);
}

void BinView::applyKey(const BinGrid::Click &click) {
  if (!mKeysInUse) {
    mKeysInUse = true;
    repaintCurrentCell();
  }
  applyClick(click);
  const BinItemRep *current = mGrid.currentCell();
  if (click.kind != BinGrid::Click::Kind::SelectionChanged || !current) return;
  // The cell moved to is scrolled into view with its button row.
  for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
    if (auto *area = qobject_cast<QScrollArea *>(up)) {
      const QRectF shown = current->dirtyRect();
      area->ensureVisible(int(shown.center().x()), int(shown.center().y()),
                          int(shown.width() / 2) + 6, int(shown.height() / 2) + 6);
      break;
    }
  }
}

void BinView::repaintCurrentCell() {
  if (const BinItemRep *current = mGrid.currentCell())
    update(current->dirtyRect().toAlignedRect().adjusted(-6, -6, 6, 6));
}

void BinView::focusInEvent(QFocusEvent *event) {
  QWidget::focusInEvent(event);
  if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
    mKeysInUse = true;
    // Tabbed into, the grid shows where its keys act: the first cell when none was chosen yet.
    if (!mGrid.currentCell())
      applyClick(mGrid.moveCurrent(BinGrid::Move::First, BinGrid::MoveMode::FocusOnly));
  }
  repaintCurrentCell();
}

void BinView::focusOutEvent(QFocusEvent *event) {
  QWidget::focusOutEvent(event);
  repaintCurrentCell();
}

void BinView::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  if (mKeysInUse) {
    mKeysInUse = false;  // the pointer took over: no ring until the keys are used again
    repaintCurrentCell();
  }
  applyClick(mGrid.mouseDown(event->position(), 1, event->modifiers() & Qt::ShiftModifier));
}

void BinView::mouseDoubleClickEvent(QMouseEvent *event) {
  // Qt delivers the second press of a double click as its own event.
  if (event->button() != Qt::LeftButton) return;
  applyClick(mGrid.mouseDown(event->position(), 2, event->modifiers() & Qt::ShiftModifier));
}

void BinView::applyClick(const BinGrid::Click &click) {
  using Kind = BinGrid::Click::Kind;
  switch (click.kind) {
    case Kind::None:
      return;
    case Kind::SelectionChanged:
      // Too many cells to list (Shift+End over a large history): what is on screen; the rest is
      // drawn as it is scrolled to.
      if (click.repaintAll) update(visibleRegion().boundingRect());
      for (const QRectF &rect : click.dirty) update(rect.toAlignedRect().adjusted(-6, -6, 6, 6));
      placeRowButtons();
      announceSelection(click.item);
      return;
    case Kind::Edit:
      Q_EMIT editRequested(click.item);
      return;
    case Kind::Share:
      Q_EMIT shareRequested(click.item);
      return;
    case Kind::Delete:
      Q_EMIT deleteRequested(click.items);
      return;
  }
}

void BinView::actOnCell(int index, CellAction action) {
  const auto &cells = mGrid.cells();
  if (index < 0 || std::size_t(index) >= cells.size()) return;
  const BinItem::Ptr item = cells[std::size_t(index)]->binItem();
  // The cell alone, so its row buttons are View, Share and Delete (with several selected the first
  // square deletes them all).
  if (mGrid.multipleSelected()) deselectAll();
  BinItemRep *cell = mGrid.cellForItem(item.get());
  if (!cell) return;
  // Selecting is a screen reader's "grab focus": the grid takes the keys, as a click gives them.
  if (action == CellAction::Select) setFocus(Qt::OtherFocusReason);
  applyClick(mGrid.mouseDown(cell->selectionFrame().center(), 1, false));
  const int square = action == CellAction::View ? 0 : action == CellAction::Share ? 1 : 2;
  // The press may have rebuilt nothing, but a share or delete may: ask for the cell again.
  if (action != CellAction::Select && (cell = mGrid.cellForItem(item.get())) != nullptr)
    applyClick(mGrid.mouseDown(cell->buttonRect(square).center(), 1, false));
}

void BinView::placeRowButtons() {
  const auto &selected = mGrid.selectedItems();
  BinItemRep *first = nullptr;
  for (const auto &item : selected) {
    BinItemRep *cell = mGrid.cellForItem(item.get());
    if (cell && (!first || cell->index() < first->index())) first = cell;
  }
  const bool one = first && selected.size() == 1;
  const auto place = [](QPushButton *button, BinItemRep *cell, int square, bool shown) {
    if (shown) button->setGeometry(cell->buttonRect(square).toAlignedRect());
    button->setVisible(shown);
  };
  place(mViewButton, first, 0, one);
  place(mShareButton, first, 1, one);
  // With several selected, each shows Delete at its first square; the tool's button takes the
  // first.
  place(mDeleteButton, first, one ? 2 : 0, first != nullptr);
}

void BinView::mouseMoveEvent(QMouseEvent *event) {
  pointerAt(event->position());
  wakeHover();
}

void BinView::pointerAt(QPointF position) {
  const BinGrid::Hover hover = mGrid.hoverAt(position);
  mHover.moved(hover.cell ? hover.cell->binItem() : nullptr, hover.text, now());
}

void BinView::enterEvent(QEnterEvent *event) {
  QWidget::enterEvent(event);
  mHover.entered(now());
  // Where the pointer came in is where it may rest: the window came up beneath it, or it came
  // straight onto a cell from outside, with no move after.
  pointerAt(event->position());
  wakeHover();
  setFocus(Qt::MouseFocusReason);
}

void BinView::leaveEvent(QEvent *event) {
  QWidget::leaveEvent(event);
  mHover.left(now());
  wakeHover();
}

void BinView::hideEvent(QHideEvent *event) {
  QWidget::hideEvent(event);
  activateView(false);
}

void BinView::activateView(bool active) {
  mActive = active;
  if (active) {
    wakeHover();
    return;
  }
  mHoverTimer.stop();
  mHover.reset();
  if (mDetail && mDetail->isVisible()) mDetail->hide();
  if (mTooltip) mTooltip->hideTooltip();
}

void BinView::wakeHover() {
  if (mActive && !mHoverTimer.isActive()) mHoverTimer.start();
}

void BinView::hoverTimer() {
  if (mThumbnailsPending) {
    // Thumbnails still loading on the worker: draw the exposed cells again to pick them up.
    mThumbnailsPending = false;
    update(visibleRegion());
  }
  const auto actions = mHover.step(
      now(), [this](const BinItem *item) { return mGrid.cellForItem(item) != nullptr; });
  if (actions.hideTooltip && mTooltip) mTooltip->hideTooltip();
  if (!actions.showTooltip.isEmpty() && mTooltip) {
    if (BinItemRep *cell = mGrid.cellForItem(actions.tooltipItem.get())) {
      const QPointF centre = mapToGlobal(cell->thumbnailCenter());
      mTooltip->showTooltip(actions.showTooltip,
                            BinHoverTracker::tooltipOrigin(centre, mGrid.multipleSelected()));
    }
  }
  if (actions.hideDetail && mDetail) mDetail->hide();
  if (actions.showDetail && mDetail) {
    if (BinItemRep *cell = mGrid.cellForItem(actions.showDetail.get())) {
      const bool altHeld = QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
      mDetail->setItem(*actions.showDetail, altHeld, thumbnailFor(*actions.showDetail));
      const QPointF centre = mapToGlobal(cell->thumbnailCenter());
      const QScreen *screen = QGuiApplication::screenAt(centre.toPoint());
      if (!screen) screen = this->screen();
      const QRectF visible = screen ? QRectF(screen->availableGeometry()) : QRectF(0, 0, 1e6, 1e6);
      const QRectF frame(window()->geometry());
      mDetail->move(
          BinHoverTracker::detailOrigin(centre, frame, visible, mDetail->size()).toPoint());
      mDetail->show();
      mDetail->raise();
    }
  }
  // Nothing left to show or hide and every exposed thumbnail drawn: sleep until the pointer moves.
  if (mHover.isSettled() && !mThumbnailsPending) mHoverTimer.stop();
}

QString BinView::accessibleDescription(BinItem &item) {
  QString date = localizedString("no date", "Vesk");
  if (const QDateTime when = item.lastModDate(); when.isValid()) {
    date = when.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  }
  return BinDetailView::kindStringFor(item.itemType()) + QStringLiteral(", ") +
         BinDetailView::sizeStringFor(item.mediaByteCount()) + QStringLiteral(", ") + date;
}

}  // namespace vesk
