/*
 * Draws a clickable button as nothing but its underlined title in a link colour. The title is
 * placed horizontally by the alignment and centred vertically. sizeHint and paintEvent both
 * measure the title with the same font rule.
 */
#include "widgets/LinkButton.h"

#include "widgets/Hyperlink.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

namespace vesk {

LinkButton::LinkButton(const QString &title, QWidget *parent) : QAbstractButton(parent) {
  setText(title);
  setCursor(Qt::PointingHandCursor);
}

void LinkButton::setAlignment(Qt::Alignment alignment) {
  mAlignment = alignment;
  update();
}

void LinkButton::setLinkColor(const QColor &color) {
  mLinkColor = color;
  update();
}

QFont LinkButton::fontForHeight(int height) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setFamilies({QStringLiteral("Lucida Grande"), font.family()});
  // Example: a 24-pixel-high button gets 11-pixel text, and a 30-pixel one gets 14-pixel text.
  font.setPixelSize(height < 30 ? 11 : 14);
  font.setUnderline(true);
  return font;
}

double LinkButton::titleX(Qt::Alignment alignment, double textWidth, double boundsWidth) {
  // Only the horizontal bits count, so AlignRight | AlignVCenter still aligns right. Example:
  // 40-wide text centred in 100 starts at 30.
  switch (alignment & Qt::AlignHorizontal_Mask) {
    case Qt::AlignRight: return boundsWidth - textWidth;
    case Qt::AlignHCenter: return (boundsWidth - textWidth) / 2;
    default: return 0;
  }
}

QSize LinkButton::sizeHint() const {
  // Measured at a height of 20, so the hint always uses the 11-pixel font, plus 2 pixels in each
  // direction.
  const QFontMetricsF metrics(fontForHeight(20));
  return QSizeF(metrics.horizontalAdvance(text()) + 2, metrics.height() + 2).toSize();
}

void LinkButton::paintEvent(QPaintEvent *) {
  const QFont font = fontForHeight(height());
  const QFontMetricsF metrics(font);
  const double textWidth = metrics.horizontalAdvance(text());
  const double y = (height() - metrics.height()) / 2;
  const double x = titleX(mAlignment, textWidth, width());
  QPainter painter(this);
  painter.setFont(font);
  painter.setPen(mLinkColor.isValid() ? mLinkColor : Hyperlink::standardLinkColor());
  painter.drawText(QRectF(x, y, width(), height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text());
}

}  // namespace vesk
