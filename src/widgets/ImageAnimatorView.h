#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

namespace vesk {

class BorderlessWindow;

// The content of the window animator's overlay: the flying picture, stretched to the overlay.
class ImageAnimatorView : public QWidget {
  Q_OBJECT
 public:
  explicit ImageAnimatorView(BorderlessWindow &window);

  void setImage(const QImage &image);
  QImage image() const { return mImage; }
  // Moves and resizes the overlay window (y-up global coordinates).
  void setRect(const QRectF &rect);
  QRectF currentRect() const { return mRect; }
  // The overlay's opacity: 0 invisible, 1 opaque.
  void setTransparency(double opacity);
  double transparency() const { return mTrans; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  BorderlessWindow &mWindow;
  QImage mImage;
  QRectF mRect;
  double mTrans = 1.0;
};

}  // namespace vesk
