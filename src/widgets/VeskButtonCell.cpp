/*
 * Holds the bezel palettes and draws the button's parts. bezelStyle picks one palette by testing,
 * in turn, yellow, then disabled, then pressed. drawInFrame clips to the rounded body, fills a
 * vertical gradient, strokes the outline, and then lays a gloss inside a narrower clip. The image
 * and title are centred on whole pixels.
 */
#include "widgets/VeskButtonCell.h"

#include "widgets/CTGradient.h"
#include "widgets/PathShapes.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace vesk {
namespace {

QColor cellGrey(double g, double alpha = 1.0) { return QColor::fromRgbF(g, g, g, alpha); }
QColor rgb255(int r, int g, int b) { return QColor(r, g, b); }

}  // namespace

VeskButtonCell::VeskButtonCell() { mFont.setPixelSize(13); }

VeskButtonCell::BezelStyle VeskButtonCell::bezelStyle(const BezelState &state) {
  // Yellow is tested before enabled, so a disabled yellow button still draws yellow.
  if (state.yellow) {
    if (state.pressed) {
      return {QColor::fromRgbF(0.5, 0.44, 0.21), QColor::fromRgbF(0.5, 0.44, 0.21),
              QColor::fromRgbF(0.5, 0.38, 0), QColor::fromRgbF(0.5, 0.27, 0), Qt::white,
              QColor::fromRgbF(1, 1, 1, 0.4), 5, 0.7f, 0.35f};
    }
    return {rgb255(213, 159, 56), QColor::fromRgbF(1, 1, 0), rgb255(252, 234, 125), rgb255(213, 159, 56),
            Qt::white, QColor::fromRgbF(1, 1, 1, 0.4), 5, 0.7f, 0.35f};
  }
  // Disabled is tested before pressed, so a disabled button never shows pressed.
  if (!state.enabled) {
    return {cellGrey(0.2),
            cellGrey(0.2),
            cellGrey(0.2),
            cellGrey(0.1),
            cellGrey(0.4),
            cellGrey(0.3, 0.4),
            4,
            0.5f,
            0.45f};
  }
  if (state.pressed) {
    return {cellGrey(0), cellGrey(0.1), cellGrey(0.4), cellGrey(0), cellGrey(0), cellGrey(0, 0.4),
            4,           0.5f,          0.45f};
  }
  return {cellGrey(0.3),
          cellGrey(0.2),
          cellGrey(0.1),
          cellGrey(0),
          cellGrey(0.8),
          cellGrey(0.5, 0.4),
          4,
          0.5f,
          0.45f};
}

// A frame of 0,0,80×24 gives a body of 1,0,78×21.
QRectF VeskButtonCell::bodyRect(const QRectF &frame) {
  return {frame.x() + 1, frame.y(), frame.width() - 2, frame.height() - 3};
}

void VeskButtonCell::drawBezelWithFrame(QPainter &painter, const QRectF &frame,
                                        const QAbstractButton &control) const {
  drawInFrame(painter, frame, {control.isDown(), mIsYellow, control.isEnabled()});
}

void VeskButtonCell::drawInFrame(QPainter &painter, const QRectF &frame, const BezelState &state) const {
  const BezelStyle style = bezelStyle(state);
  const QRectF body = bodyRect(frame);
  // An empty body draws nothing and skips the painter setup.
  if (body.width() <= 0 || body.height() <= 0) {
    return;
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QPainterPath bodyPath = PathShapes::bezierPathWithRoundedRect(body, style.radius);
  // Clipping keeps the rectangular gradient fill inside the rounded corners.
  painter.setClipPath(bodyPath, Qt::IntersectClip);
  CTGradient::gradientWithBeginningColor(style.bodyStart, style.bodyEnd)
      .addColorStop(style.bodyMiddle, style.bodyMiddlePosition)
      .fillRect(painter, body, 90);
  // The clip is the same path as the stroke, so only the inner half of the 1-wide outline shows.
  painter.setPen(QPen(style.outline, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(bodyPath);

  // The gloss sits 2 in at the sides and 1 in at the top and bottom. Its clip intersects with the
  // body clip already set.
  const QRectF glossRect = body.adjusted(2, 1, -2, -1);
  painter.setClipPath(PathShapes::bezierPathWithRoundedRect(glossRect, 2), Qt::IntersectClip);
  const QColor clear = QColor::fromRgbF(1, 1, 1, 0);
  // The clear stop 0.01 after the middle makes a hard edge, for example at 0.46 after 0.45. Below
  // it the gloss is transparent. The whole body rect is filled, and the clip trims it.
  CTGradient::gradientWithBeginningColor(style.glossStart, clear)
      .addColorStop(style.glossMiddle, style.glossMiddlePosition)
      .addColorStop(clear, style.glossMiddlePosition + 0.01f)
      .fillRect(painter, body, 90);
  // This restores the clip, antialiasing and pen for the button's later drawing.
  painter.restore();
}

void VeskButtonCell::drawImage(QPainter &painter, const QPixmap &image, const QRectF &bounds,
                               bool enabled) const {
  if (image.isNull()) {
    return;
  }
  const QSizeF size = image.deviceIndependentSize();
  const QPointF centre = bounds.center();
  // For bounds of 36×24 and a 24×16 image, the origin is (6, 3): centred, floored, then one up.
  const QPointF origin(std::floor(centre.x() - size.width() / 2), std::floor(centre.y() - size.height() / 2) - 1);
  painter.save();
  painter.setOpacity(enabled ? 1.0 : 0.3);
  painter.drawPixmap(QRectF(origin, size), image, QRectF(image.rect()));
  painter.restore();
}

QRectF VeskButtonCell::drawTitle(QPainter &painter, const QString &title, const QRectF &bounds) const {
  const QFontMetricsF metrics(mFont);
  const QSizeF size(metrics.horizontalAdvance(title), metrics.height());
  const QPointF centre = bounds.center();
  // Flooring keeps the text on whole pixels. The returned rect is the same one the title was drawn
  // in.
  const QRectF rect(QPointF(std::floor(centre.x() - size.width() / 2), std::floor(centre.y() - size.height() / 2) - 2),
                    size);
  painter.save();
  painter.setFont(mFont);
  painter.setPen(mTextColor);
  painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);
  painter.restore();
  return rect;
}

}  // namespace vesk
