/*
 * Draws a one-line caption under a button row. setText stores the text and an x centre given in
 * window coordinates, then repaints; paintEvent maps that centre into the bar, places the text
 * with textX and draws it elided in white. followButtonsIn subscribes to button mouse
 * notifications for one row and feeds each enter or exit into setText; the destructor removes the
 * subscription only when one was made.
 */
#include "widgets/TooltipBarView.h"

#include "core/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "platform/ScreenGeometry.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace vesk {

TooltipBarView::TooltipBarView(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

TooltipBarView::~TooltipBarView() {
  // The subscription was registered with this view as its owner, so it is removed by that owner.
  if (mObserving) NotificationCenter::defaultCenter().removeOwner(this);
}

void TooltipBarView::setText(const QString &text, float xcenter) {
  mText = text;
  mXcenter = xcenter;
  // The line a sighted user reads under the buttons.
  if (accessibleDescription() != text) setAccessibleDescription(text);
  update();
}

// Example with barWidth 120 and textWidth 40: xInView 100 gives 80; xInView 110 gives 90, which
// would end at 130, so it is pushed back to 80; xInView 10 gives -10, raised to 0. A text wider
// than the bar also ends up at 0.
double TooltipBarView::textX(double xInView, double textWidth, double barWidth) {
  double x = xInView - textWidth / 2;
  if (x + textWidth > barWidth) {
    x = barWidth - textWidth;
  }
  return std::max(x, 0.0);
}

QFont TooltipBarView::textFont() {
  QFont font;
  font.setPixelSize(9);  // the platform's mini control size
  return font;
}

void TooltipBarView::followButtonsIn(const QWidget *row) {
  mObserving = true;
  // The row is matched by its address as an integer and is never dereferenced.
  const quintptr rowId = quintptr(row);
  NotificationCenter::defaultCenter().addObserver(
      QString::fromLatin1(VeskButtonMouseNotification),
      [this, rowId](const Notification &n) {
        if (n.userInfo.value(QStringLiteral("superview")).toULongLong() != rowId) return;
        const float x = n.userInfo.value(QStringLiteral("xcenter")).toFloat();
        const bool entering = n.userInfo.value(QStringLiteral("entering")).toBool();
        // Leaving a button clears the line, but its x centre is still stored.
        setText(entering ? n.userInfo.value(QStringLiteral("text")).toString() : QString(), x);
      },
      nullptr, this);
}

void TooltipBarView::paintEvent(QPaintEvent *) {
  if (mText.isEmpty()) {
    return;
  }
  const QFont font = textFont();
  const QFontMetricsF metrics(font);
  const double barWidth = width();
  const QWidget *top = window();
  // The window-coordinate centre is mapped into the bar, unless the bar is itself the window.
  const double xInView = top && top != this ? mapFrom(top, QPointF(mXcenter, 0)).x() : mXcenter;
  const double x = textX(xInView, metrics.horizontalAdvance(mText), barWidth);
  // One point above the bottom (y-up view coordinates).
  const QRectF textRect =
      ScreenGeometry::flipInView(QRectF(x, 1, barWidth - x, metrics.height()), height());
  QPainter painter(this);
  painter.setFont(font);
  painter.setPen(Qt::white);
  // Eliding to the rect's width cuts text that would run past the bar's right edge.
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   metrics.elidedText(mText, Qt::ElideRight, textRect.width()));
}

}  // namespace vesk
