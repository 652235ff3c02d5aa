/*
 * Draws the focus outline with QPainter, builds a style sheet rule from the same colour and width,
 * and sends an accessibility focus event for controls whose window does not hold the focus.
 */
#include "widgets/FocusRing.h"

#include <QAccessible>
#include <QPainter>
#include <QWidget>

namespace vesk::FocusRing {

void paint(QPainter &painter, const QRectF &bounds, double radius) {
  // A pen is centred on its path, so an inset of half the width keeps the whole stroke inside
  // bounds. Bounds no wider than kWidth leave an empty rect, and nothing is drawn.
  const double inset = kWidth / 2;
  const QRectF ring = bounds.adjusted(inset, inset, -inset, -inset);
  if (ring.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(kColor, kWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(ring, radius, radius);
  painter.restore();
}

QString styleSheetRule(const QString &selector, double radius) {
  return QStringLiteral("%1:focus { border: %2px solid rgb(%3, %4, %5); border-radius: %6px; }")
      .arg(selector)
      .arg(kWidth)
      .arg(kColor.red())
      .arg(kColor.green())
      .arg(kColor.blue())
      .arg(radius);
}

void announce(QWidget &control) {
  QAccessibleEvent event(&control, QAccessible::Focus);
  QAccessible::updateAccessibility(&event);
}

}  // namespace vesk::FocusRing
