/*
 * Sizes a frameless tooltip window to fit its text and paints it as a dark, rounded, translucent
 * panel with the text centred in yellow; showTooltip places the window and shows it, and
 * hideTooltip hides it and clears the text.
 */
#include "history/BinTooltipView.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace vesk {

BinTooltipView::BinTooltipView(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  QFont small = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  small.setPixelSize(11);
  setFont(small);
  setAccessibleName(QStringLiteral("Tooltip"));
}

void BinTooltipView::showTooltip(const QString &text, QPointF screenPoint) {
  mText = text;
  setAccessibleName(text);
  const QFontMetricsF metrics(font());
  // Padding is 7 in width and 4 in height; a text advance of 30.2 gives a width of ceil(37.2),
  // which is 38.
  const QSize size(int(std::ceil(metrics.horizontalAdvance(text) + 7)),
                   int(std::ceil(metrics.height() + 4)));
  setGeometry(QRect(screenPoint.toPoint(), size));
  show();
  raise();
  update();
}

void BinTooltipView::hideTooltip() {
  hide();
  mText.clear();
}

void BinTooltipView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(40, 40, 40, 220));
  // The translucent background set in the constructor leaves the corners outside this rectangle
  // clear.
  painter.drawRoundedRect(QRectF(rect()), 4, 4);
  painter.setPen(QColor(255, 211, 58));
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, mText);
}

}  // namespace vesk
