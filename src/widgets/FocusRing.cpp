#include "widgets/FocusRing.h"

#include <QAccessible>
#include <QPainter>
#include <QWidget>

namespace vesk::FocusRing {

void paint(QPainter &painter, const QRectF &bounds, double radius) {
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

void announce(QWidget &control) {
  QAccessibleEvent event(&control, QAccessible::Focus);
  QAccessible::updateAccessibility(&event);
}

}  // namespace vesk::FocusRing
