/*
 * Draws one checkable destination button in the setup's type row. It puts a centered icon on white
 * and the name along the bottom, shrinking or eliding the name to fit. It then darkens the whole
 * cell while checked and draws a dotted focus frame.
 */
#include "sharingsetup/BevellessButtonCell.h"

#include <QPainter>

namespace vesk {

BevellessButtonCell::BevellessButtonCell(const QString &title, const QImage &image, QWidget *parent)
    : QAbstractButton(parent), mImage(image) {
  setText(title);
  // Checkable, so the highlight can ride on the checked state through shouldBeHighlighted.
  setCheckable(true);
  setAccessibleName(title);
  setToolTip(title);
  setFocusPolicy(Qt::TabFocus);
  QFont labelFont = font();
  labelFont.setPointSizeF(9);
  setFont(labelFont);
}

void BevellessButtonCell::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.fillRect(rect(), Qt::white);
  const QFontMetrics metrics(font());
  const int textHeight = metrics.height();
  const QSizeF imageSize = mImage.isNull() ? QSizeF(32, 32) : mImage.deviceIndependentSize();
  // The icon is centered horizontally and set 4 pixels below the top edge.
  const QRectF imageRect((width() - imageSize.width()) / 2, 4, imageSize.width(),
                         imageSize.height());
  if (!mImage.isNull()) painter.drawImage(imageRect, mImage);
  painter.setPen(Qt::black);
  // A long destination name ("PhotoBucket") is set a little smaller rather than cut.
  QFont labelFont = font();
  // The label shrinks in 0.5 pt steps until it fits within 2 pixels of each side or reaches 7.5
  // pt. From 9 pt that is at most three steps: 8.5, 8, 7.5.
  while (QFontMetrics(labelFont).horizontalAdvance(text()) > width() - 4 &&
         labelFont.pointSizeF() > 7.5)
    labelFont.setPointSizeF(labelFont.pointSizeF() - 0.5);
  painter.setFont(labelFont);
  painter.drawText(QRect(0, height() - textHeight - 3, width(), textHeight), Qt::AlignCenter,
                   QFontMetrics(labelFont).elidedText(text(), Qt::ElideRight, width() - 4));
  // The 35 percent black layer is painted after the icon and label, so it darkens both.
  if (shouldBeHighlighted()) painter.fillRect(rect(), QColor(0, 0, 0, qRound(0.35 * 255)));
  // The focus frame is drawn last so the highlight layer does not cover it.
  if (hasFocus()) {
    painter.setPen(QPen(palette().highlight(), 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

}  // namespace vesk
