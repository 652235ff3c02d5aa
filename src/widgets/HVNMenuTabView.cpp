/*
 * A list drawn with its rows counted upward from a footer. Titles are kept in mItems, with their
 * actions in mActions at the same index. Mouse moves and presses, the view's own or those
 * forwarded by the sub-button, set mItemSelected through selectAtPoint. A release calls
 * finishSelection, which hands control to the owning HVNMenuTabButton once per gesture. Adding an
 * item resizes the view, and the owner copies that size to the pop-up window.
 */
#include "widgets/HVNMenuTabView.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "widgets/HVNMenuTabButton.h"

namespace vesk {

HVNMenuTabView::HVNMenuTabView(HVNMenuTabButton *owner, QWidget *parent)
    : QWidget(parent), mOwner(owner) {
  // Tracking reports moves with no button held, so the highlight follows the pointer.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(QStringLiteral("Menu"));
  // Empty, the view is just the header and footer in height, with zero width until an item is
  // added.
  resize(0, kHeaderHeight + kFooterHeight);
}

QFont HVNMenuTabView::menuFont() {
  QFont font;
  font.setPointSizeF(12);
  return font;
}

void HVNMenuTabView::addItem(const QString &title, Action action) {
  // Prepending puts the newest item at index 0, which is the bottom row. Add A, then B, then C,
  // and mItems holds C, B, A, so from top to bottom they read A, B, C. The two containers are kept
  // in the same order.
  mItems.prepend(title);
  mActions.insert(mActions.begin(), std::move(action));
  // Every row as wide as the widest title, so no title is cut off by one added after it.
  const QFontMetrics metrics(menuFont());
  // Width and height are measured again with each add, so the widest title sets the width.
  mItemHeight = metrics.height() + 2;
  int widest = 0;
  for (const QString &item : mItems) {
    widest = std::max(widest, metrics.horizontalAdvance(item));
  }
  mItemWidth = widest + 12;
  resize(mItemWidth, mItemHeight * count() + kHeaderHeight + kFooterHeight);
  updateAccessibleText();
  update();
}

void HVNMenuTabView::setBackgroundColor(const QColor &colour) {
  mBackgroundColor = colour;
  update();
}

void HVNMenuTabView::setSelectionColor(const QColor &colour) {
  mSelectionColor = colour;
  update();
}

void HVNMenuTabView::selectAtPoint(QPointF point) {
  // Rows count up from the footer at the bottom.
  mState = true;
  const double x = point.x();
  // y is measured from the bottom edge. Worked example: if the footer were 4 high and rows 18
  // high, a point 30 above the bottom gives int((30 - 4) / 18) = 1, the second row up.
  const double y = height() - point.y();
  const int previous = mItemSelected.value_or(-1);
  // The bounds are strict, so a point exactly on the view's left or right edge, or on the footer's
  // top, selects nothing.
  if (x > 0 && x < mItemWidth && y > kFooterHeight && y < kFooterHeight + mItemHeight * count()) {
    mItemSelected = int((y - kFooterHeight) / mItemHeight);
  } else {
    mItemSelected.reset();
  }
  // Repaints only when the row changes, so tracking moves over the same row cost nothing.
  if (mItemSelected.value_or(-1) != previous) {
    update();
  }
}

std::optional<QString> HVNMenuTabView::selectedItem() const {
  if (!mItemSelected) return std::nullopt;
  return mItems.at(*mItemSelected);
}

HVNMenuTabView::Action HVNMenuTabView::selectedAction() const {
  if (!mItemSelected) return {};
  return mActions.at(std::size_t(*mItemSelected));
}

void HVNMenuTabView::unselectItem() {
  mItemSelected.reset();
  update();
}

void HVNMenuTabView::finishSelection() {
  // The flag is cleared before calling the owner, so each gesture reports at most once. A gesture
  // that ends away from every row still calls madeSelection, which then closes the list with no
  // action.
  if (mState) {
    mState = false;
    if (mOwner != nullptr) mOwner->madeSelection();
  }
}

void HVNMenuTabView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), mBackgroundColor.value_or(Qt::white));
  painter.setFont(menuFont());
  const int ascent = QFontMetrics(menuFont()).ascent();
  for (int row = 0; row < count(); ++row) {
    // Row 0 is just above the footer, and each higher index sits one row higher.
    const int top = height() - kFooterHeight - (row + 1) * mItemHeight;
    const bool selected = mItemSelected == row;
    if (selected) {
      painter.fillRect(QRect(0, top, width(), mItemHeight),
                       mSelectionColor.value_or(palette().color(QPalette::Highlight)));
    }
    // Text turns to the palette's highlighted colour only on the palette's highlight. On a custom
    // selection colour it stays black.
    painter.setPen(selected && !mSelectionColor ? palette().color(QPalette::HighlightedText)
                                                : QColor(Qt::black));
    // Rows are 2 pixels taller than the font, so the 1-pixel offset centres the text.
    painter.drawText(kTextX, top + 1 + ascent, mItems.at(row));
  }
}

void HVNMenuTabView::mouseMoveEvent(QMouseEvent *event) { selectAtPoint(event->position()); }

void HVNMenuTabView::mousePressEvent(QMouseEvent *event) { selectAtPoint(event->position()); }

void HVNMenuTabView::mouseReleaseEvent(QMouseEvent *event) {
  selectAtPoint(event->position());
  finishSelection();
}

void HVNMenuTabView::updateAccessibleText() {
  // The description lists the titles in stored order, newest first, which is bottom to top.
  setAccessibleDescription(mItems.join(QStringLiteral(", ")));
}

}  // namespace vesk
