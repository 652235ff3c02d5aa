/*
 * Paints a slider with the style's own groove and tick marks, then draws a custom knob over the
 * handle rectangle that the style reports. The knob is the image, at natural size or stretched to
 * the knob, or else an outlined, filled oval inset one point. Each setter stores its value and
 * repaints.
 */
#include "widgets/HVNSlider.h"

#include <QPainter>
#include <QStyleOptionSlider>
#include <cmath>

namespace vesk {

HVNSlider::HVNSlider(Qt::Orientation orientation, QWidget *parent) : QSlider(orientation, parent) {
  setObjectName(QStringLiteral("HVNSlider"));
}

void HVNSlider::setStrokeColor(const QColor &color) {
  mStrokeColor = color;
  update();
}

void HVNSlider::setFillColor(const QColor &color) {
  mFillColor = color;
  update();
}

void HVNSlider::setImage(const QImage &image) {
  mKnobImage = image;
  update();
}

QRectF HVNSlider::knobImageRect(const QRectF &knob, QSizeF image) {
  // The image's bottom edge sits at y + h - trunc((h - ih) / 2) in flipped
  // coordinates, which centres it in the knob.
  const double x = knob.x() + std::trunc((knob.width() - image.width()) / 2);
  // A knob 20 high at y 10 with a 14-high image gives bottom 30 - 3 = 27 and top 13.
  const double bottom = knob.y() + knob.height() - std::trunc((knob.height() - image.height()) / 2);
  return QRectF(x, bottom - image.height(), image.width(), image.height());
}

QRectF HVNSlider::knobRect() const {
  QStyleOptionSlider opt;
  initStyleOption(&opt);
  return style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
}

void HVNSlider::paintEvent(QPaintEvent *) {
  QStyleOptionSlider opt;
  initStyleOption(&opt);
  QPainter painter(this);

  QStyleOptionSlider bar = opt;
  // The handle is left out, so the style draws none beneath the custom knob.
  bar.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
  style()->drawComplexControl(QStyle::CC_Slider, &bar, &painter, this);

  const QRectF knob = knobRect();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (mKnobImage.isNull()) {
    painter.setPen(QPen(mStrokeColor, 1.0));
    painter.setBrush(mFillColor);
    painter.drawEllipse(knob.adjusted(1, 1, -1, -1));
  } else if (mImageScaling == ImageScaling::Scaled) {
    painter.drawImage(knob, mKnobImage);
  } else {
    // A 2x image 28 pixels wide takes 14 points.
    const QSizeF natural = QSizeF(mKnobImage.size()) / mKnobImage.devicePixelRatio();
    painter.drawImage(knobImageRect(knob, natural), mKnobImage);
  }
}

}  // namespace vesk
