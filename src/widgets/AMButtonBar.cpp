/*
 * Implements the button bar: items are laid out lazily from the left and drawn one by one through
 * a single shared cell that is set up again for each item, and transparent push buttons placed
 * over the item frames stand in for them for the keyboard and assistive tools. Pointer handling
 * runs press, slide and release through mPress and mButtonDown, with a single-shot timer
 * re-running the press test at the last pointer position while the button stays down. Pointer
 * clicks, keyboard buttons and the select calls all end in didClickItem, which updates item
 * states, then runs the action, the delegate, the notification and the signal, stopping if the bar
 * was destroyed along the way.
 */
#include "widgets/AMButtonBar.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "platform/NotificationCenter.h"
#include "widgets/FocusRing.h"

namespace vesk {

AMButtonBar::AMButtonBar(QWidget *parent) : QWidget(parent) {
  setMouseTracking(true);
  // Single-shot: each failed re-check starts it again, so it ticks every kRecheckMs only while a
  // held press finds no enabled item or has slid off one.
  mRecheckTimer.setSingleShot(true);
  mRecheckTimer.setInterval(kRecheckMs);
  connect(&mRecheckTimer, &QTimer::timeout, this,
          [this] { handleMouseDownForPoint(mLastPointer); });
}

AMButtonBar::~AMButtonBar() { mRecheckTimer.stop(); }

void AMButtonBar::setDelegate(QObject *delegate) {
  mDelegate = delegate;
  mDelegateResponds = dynamic_cast<AMButtonBarDelegate *>(delegate) != nullptr;
}

void AMButtonBar::setBackgroundGradient(const CTGradient &gradient) {
  mBackgroundGradient = gradient;
  update();
}

void AMButtonBar::setShowsBaselineSeparator(bool shows) {
  mShowsBaselineSeparator = shows;
  update();
}

void AMButtonBar::setBarStyles(std::optional<AMButtonBarStyles> styles) {
  mCustomBarStyles = std::move(styles);
  update();
}

void AMButtonBar::insertItem(const AMButtonBarItem::Ptr &item, int index) {
  if (!item) return;
  // Negative indexes clamp to 0 and large ones to the end: with 3 items, -2 inserts first and 9
  // appends.
  const auto at = std::min<std::size_t>(std::size_t(std::max(index, 0)), mItems.size());
  mItems.insert(mItems.begin() + std::ptrdiff_t(at), item);
  setNeedsLayout();
}

void AMButtonBar::removeItem(const AMButtonBarItem::Ptr &item) {
  const auto it = std::find(mItems.begin(), mItems.end(), item);
  if (it != mItems.end()) removeItemAtIndex(int(it - mItems.begin()));
}

void AMButtonBar::removeItemAtIndex(int index) {
  if (index < 0 || std::size_t(index) >= mItems.size()) return;
  // A press on the removed item is dropped, so a later move or release never touches it.
  if (mPress && mPress->item == mItems[std::size_t(index)]) mPress.reset();
  mItems.erase(mItems.begin() + index);
  setNeedsLayout();
}

AMButtonBarItem::Ptr AMButtonBar::itemAtIndex(int index) const {
  return index >= 0 && std::size_t(index) < mItems.size() ? mItems[std::size_t(index)] : nullptr;
}

void AMButtonBar::selectItemWithIdentifier(const QString &identifier) {
  for (const auto &item : mItems) {
    if (item->itemIdentifier() == identifier) {
      didClickItem(item);
      return;
    }
  }
}

void AMButtonBar::selectItemsWithIdentifiers(const QStringList &identifiers) {
  if (!mAllowsMultipleSelection && identifiers.size() > 1) return;
  const auto items = mItems;  // an action may change the list
  for (const auto &item : items) {
    if (identifiers.contains(item->itemIdentifier())) didClickItem(item);
  }
}

QString AMButtonBar::selectedItemIdentifier() const {
  for (const auto &item : mItems) {
    if (item->isOn()) return item->itemIdentifier();
  }
  return {};
}

QStringList AMButtonBar::selectedItemIdentifiers() const {
  QStringList identifiers;
  for (const auto &item : mItems) {
    if (item->isOn()) identifiers.append(item->itemIdentifier());
  }
  return identifiers;
}

void AMButtonBar::setNeedsLayout() {
  mNeedsLayout = true;
  update();
}

void AMButtonBar::layoutItemsIfNeeded() {
  if (mNeedsLayout) layoutItems();
}

void AMButtonBar::layoutItems() {
  mNeedsLayout = false;
  const double height = AMButtonBarCell::kItemHeight;
  // Items are centred in the height above the bottom pixel row: a 30-pixel bar with 20-pixel items
  // gives y = (30 - 1 - 20) / 2 = 4.5.
  const double y = (this->height() - 1 - height) / 2;
  double x = kFirstItemX;
  for (const auto &item : mItems) {
    prepareCellWithItem(*item);
    // The cell is prepared first because the width comes from the title set on it; each item then
    // starts kItemSpacing after the previous one's right edge.
    const double width = mButtonCell.widthForFrame(QRectF(x, y, item->frame().width(), height));
    item->setFrame(QRectF(x, y, width, height));
    x += width + kItemSpacing;
  }
  placeAccessibleButtons();
}

void AMButtonBar::placeAccessibleButtons() {
  // Buttons are only created here, never deleted; spare ones are hidden below, so a list that
  // shrinks and grows again reuses them.
  while (mAccessibleButtons.size() < mItems.size()) {
    auto *button = new QPushButton(this);
    button->setFlat(true);
    button->setAttribute(Qt::WA_TransparentForMouseEvents);  // the bar takes the pointer itself
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; } ") +
        FocusRing::styleSheetRule(QStringLiteral("QPushButton"), AMButtonBarCell::kItemHeight / 2));
    // Tab reaches every item; Space, Return or Enter chooses the one with the focus.
    button->setFocusPolicy(Qt::TabFocus);
    button->setAutoDefault(true);
    const std::size_t index = mAccessibleButtons.size();
    // The position is captured, not the item, so after inserts or removals a button clicks
    // whatever item now sits at its index, and nothing once it is past the end.
    connect(button, &QPushButton::clicked, this, [this, index] {
      if (index < mItems.size() && mItems[index]->isEnabled()) didClickItem(mItems[index]);
    });
    mAccessibleButtons.push_back(button);
  }
  for (std::size_t i = 0; i < mAccessibleButtons.size(); ++i) {
    QAbstractButton *button = mAccessibleButtons[i];
    if (i >= mItems.size()) {
      button->hide();
      continue;
    }
    const AMButtonBarItem &item = *mItems[i];
    button->setAccessibleName(item.title());
    button->setToolTip(item.toolTip());
    button->setEnabled(item.isEnabled());
    // Geometry follows the item frames, so this must run after every layout, which is why
    // layoutItems calls it last.
    button->setGeometry(item.frame().toAlignedRect());
    button->show();
  }
}

std::vector<QAbstractButton *> AMButtonBar::itemButtons() {
  layoutItemsIfNeeded();
  // Hidden spare buttons past the item count are left out.
  return {mAccessibleButtons.begin(),
          mAccessibleButtons.begin() +
              std::ptrdiff_t(std::min(mItems.size(), mAccessibleButtons.size()))};
}

AMButtonBarItem::Ptr AMButtonBar::itemAtPoint(QPointF point) {
  layoutItemsIfNeeded();
  for (const auto &item : mItems) {
    const QRectF frame = item->frame();
    if (frame.contains(point)) return item;
    // Items run left to right, so once a frame starts past the point, no later item can hold it.
    if (frame.x() > point.x()) return nullptr;
  }
  return nullptr;
}

QRectF AMButtonBar::frameForItemAtIndex(int index) {
  layoutItemsIfNeeded();
  const auto item = itemAtIndex(index);
  return item ? item->frame() : QRectF();
}

void AMButtonBar::mouseOverItem(const AMButtonBarItem::Ptr &over) {
  for (const auto &item : mItems) {
    // Disabled items never take the hover look, even under the pointer; passing null clears it
    // from every item.
    const bool flag = item == over && item->isEnabled();
    if (item->isMouseOver() != flag) {
      item->setMouseOver(flag);
      redrawItem(*item);
    }
  }
}

void AMButtonBar::prepareCellWithItem(const AMButtonBarItem &item) {
  mButtonCell.setTitle(item.title());
  mButtonCell.setMouseOver(item.isMouseOver());
  mButtonCell.setState(item.state());
  mButtonCell.setHighlighted(item.isActive());
  mButtonCell.setEnabled(item.isEnabled());
  // An item's own styles win over the bar's; with neither, the cell resolves keys from its
  // defaults.
  mButtonCell.setCurrentCellStyles(item.barItemStyles() ? item.barItemStyles() : mCustomBarStyles);
}

void AMButtonBar::redrawItem(const AMButtonBarItem &item) {
  // Grown by 2 pixels each way so drawing just outside the frame is repainted too.
  update(item.frame().toAlignedRect().adjusted(-2, -2, 2, 2));
}

void AMButtonBar::paintEvent(QPaintEvent *event) {
  QPainter painter(this);
  QRectF background = rect();
  // The bottom row is kept for the separator line when one is shown.
  if (mShowsBaselineSeparator) background.setHeight(background.height() - 1);
  mBackgroundGradient.fillRect(painter, background, -90);
  if (mShowsBaselineSeparator)
    painter.fillRect(QRectF(0, height() - 1, width(), 1), mBaselineSeparatorColor);
  layoutItemsIfNeeded();
  const QRectF dirty = event->rect();
  for (const auto &item : mItems) {
    // Only items crossing the repaint rectangle are drawn, which keeps redrawItem's partial
    // updates cheap.
    if (!item->frame().intersects(dirty)) continue;
    prepareCellWithItem(*item);
    mButtonCell.drawWithFrame(painter, item->frame());
  }
}

void AMButtonBar::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  setNeedsLayout();
}

void AMButtonBar::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  mButtonDown = true;
  mLastPointer = event->position();
  handleMouseDownForPoint(mLastPointer);
}

void AMButtonBar::mouseMoveEvent(QMouseEvent *event) {
  mLastPointer = event->position();
  if (!mButtonDown) {
    mouseOverItem(itemAtPoint(mLastPointer));
    return;
  }
  if (!mPress) return;  // the re-check picks up a slide onto an item
  // Sliding off ends the press without a click and restores the saved state, then the timer keeps
  // looking for an item under the pointer.
  const bool inside = mPress->item->frame().contains(mLastPointer);
  if (mPress->item->isMouseOver() != inside) {
    mPress->item->setMouseOver(inside);
    redrawItem(*mPress->item);
  }
  if (!inside) {
    endPress(false);
    mRecheckTimer.start();
  }
}

void AMButtonBar::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  mLastPointer = event->position();
  // Decided before endPress clears mPress: only a release inside the pressed item's frame counts
  // as a click.
  const bool clicked = mPress && mPress->item->frame().contains(mLastPointer);
  mButtonDown = false;
  stopRechecking();
  if (mPress) endPress(clicked);
}

void AMButtonBar::leaveEvent(QEvent *event) {
  QWidget::leaveEvent(event);
  // While the button is held the hover look belongs to the press, so leaving changes nothing then.
  if (!mButtonDown) mouseOverItem(nullptr);
}

void AMButtonBar::hideEvent(QHideEvent *event) {
  QWidget::hideEvent(event);
  // Hiding mid-press cancels it without a click.
  mButtonDown = false;
  stopRechecking();
  if (mPress) endPress(false);
}

void AMButtonBar::stopRechecking() { mRecheckTimer.stop(); }

void AMButtonBar::handleMouseDownForPoint(QPointF point) {
  // A modal window that opened meanwhile has taken the pointer: this press is over.
  const QWidget *modal = QApplication::activeModalWidget();
  // This also ends a re-check tick that fires after the release or after hiding.
  if (!mButtonDown || !isVisible() || (modal && modal != window())) {
    mButtonDown = false;
    stopRechecking();
    return;
  }
  const auto item = itemAtPoint(point);
  if (!item || !item->isEnabled()) {
    // An empty spot or a disabled item keeps the press going and retries at the last pointer
    // position after kRecheckMs.
    mRecheckTimer.start();
    return;
  }
  // The prior state is kept so endPress can restore it; state 1 shows the item pressed while held.
  mPress = Press{item, item->state()};
  item->setState(1);
  item->setActive(true);
  item->setMouseOver(true);
  redrawItem(*item);
}

void AMButtonBar::endPress(bool clicked) {
  // Copied and cleared before the item is touched, so the action and the delegate run with no
  // press pending.
  const Press press = *mPress;
  mPress.reset();
  press.item->setState(press.savedState);
  press.item->setActive(false);
  redrawItem(*press.item);
  if (clicked) didClickItem(press.item);
}

void AMButtonBar::didClickItem(const AMButtonBarItem::Ptr &item) {
  bool changed = false;
  // Single selection: clicking the item already on changes nothing and sends no action or
  // notification; otherwise every other item is turned off.
  if (!mAllowsMultipleSelection) {
    if (!item->isOn()) {
      for (const auto &other : mItems) other->setState(other == item ? 1 : 0);
      update();
      changed = true;
    }
  } else {
    item->setState(item->isOn() ? 0 : 1);
    redrawItem(*item);
    changed = true;
  }
  if (!changed) return;
  // The action or the delegate may destroy the bar, so the guarded pointer is checked after each
  // before members are used again.
  const QPointer<AMButtonBar> alive(this);
  if (item->action()) item->action()(*item);
  if (!alive) return;
  const QStringList selected = selectedItemIdentifiers();
  if (mDelegateResponds && mDelegate) {
    // Cast again because the QPointer may have been cleared since setDelegate.
    if (auto *delegate = dynamic_cast<AMButtonBarDelegate *>(mDelegate.data())) {
      delegate->buttonBarSelectionDidChange(*this, selected);
      if (!alive) return;
    }
  }
  NotificationCenter::defaultCenter().post(
      QString::fromLatin1(AMButtonBarSelectionDidChangeNotification), this,
      {{QStringLiteral("selectedItems"), selected}});
  if (alive) Q_EMIT selectionDidChange(selected);
}

}  // namespace vesk
