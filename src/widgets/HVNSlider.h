#pragma once

#include <QColor>
#include <QImage>
#include <QSlider>

namespace vesk {

// A slider whose knob is an image (natural size, centred, or scaled to the knob) or, without one, a
// filled and outlined oval: the font-size slider of the editor's font selector. The bar is the
// style's own.
class HVNSlider : public QSlider {
  Q_OBJECT
 public:
  enum class ImageScaling { Natural, Scaled };

  explicit HVNSlider(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

  void setStrokeColor(const QColor &color);
  void setFillColor(const QColor &color);
  void setImage(const QImage &image);
  void setIntValue(int v) { setValue(v); }

  // The knob's rectangle for the current value (widget coordinates).
  QRectF knobRect() const;

  // Where an unscaled knob image of `imageSize` goes in `knob` (widget coordinates, y down): centred,
  // offsets truncated toward zero, so an image larger than the knob overhangs it evenly.
  static QRectF knobImageRect(const QRectF &knob, QSizeF imageSize);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QColor mStrokeColor = QColor(64, 64, 64);
  QColor mFillColor = Qt::white;
  QImage mKnobImage;
  ImageScaling mImageScaling = ImageScaling::Natural;
};

}  // namespace vesk
