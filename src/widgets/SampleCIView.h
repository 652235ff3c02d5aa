#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

class QPainter;

namespace vesk {

// A view that shows an image: the clean rectangle of the image (the whole image by default) fitted
// into the bounds with the display size's aspect ratio (the clean rectangle's own by default),
// centred, on a transparent clear. A subclass may draw instead. There are no Core Image filters or
// OpenGL surfaces here: the image is a QImage drawn by QPainter. GUI thread.
class SampleCIView : public QWidget {
  Q_OBJECT
 public:
  explicit SampleCIView(QWidget *parent = nullptr);

  QImage image() const { return mImage; }
  void setImage(const QImage &image);
  // Redraws only `dirtyRect` (view coordinates); an infinite or empty rectangle redraws it all.
  void setImage(const QImage &image, const QRectF &dirtyRect);
  void setCleanRect(const QRectF &rect) { mCleanRect = rect; }
  QRectF cleanRect() const;
  void setDisplaySize(const QSizeF &size) { mDisplaySize = size; }

  // The largest rectangle of `aspect`'s proportions inside `bounds`, centred; empty when either is.
  static QRectF fittedRect(const QRectF &bounds, const QSizeF &aspect);

 protected:
  // A subclass that draws the view itself answers true.
  virtual bool drawRectInContext(QPainter &painter, const QRectF &rect);
  void paintEvent(QPaintEvent *event) override;

 private:
  QImage mImage;
  QRectF mCleanRect;
  QSizeF mDisplaySize;
};

}  // namespace vesk
