/*
 * Paints a white fill and a black 1-wide border along the widget's edge.
 */
#include "widgets/WhiteBackgroundView.h"

#include <QPaintEvent>
#include <QPainter>

namespace vesk {

WhiteBackgroundView::WhiteBackgroundView(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("WhiteBackgroundView"));
}

void WhiteBackgroundView::paintEvent(QPaintEvent *event) {
  QPainter painter(this);
  // Only the area being repainted is filled.
  painter.fillRect(event->rect(), Qt::white);
  painter.setPen(QPen(Qt::black, 1.0));
  painter.setBrush(Qt::NoBrush);
  // The half-pixel inset centres the stroke on the edge pixels, so the whole border stays inside
  // the widget.
  painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace vesk
