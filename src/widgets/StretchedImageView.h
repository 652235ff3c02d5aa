#pragma once

#include <QImage>
#include <QWidget>
#include <array>

namespace vesk {

// Draws a frame image cut into nine slices stretched to its bounds: corners keep their size, edges
// stretch along their length, the centre both ways. The background of every borderless panel.
class StretchedImageView : public QWidget {
  Q_OBJECT
 public:
  // Widths of the frame's border strips in the source image, in points.
  struct SliceWidths {
    double top = 10;
    double left = 10;
    double bottom = 10;
    double right = 10;
  };
  enum class Middle { Shown, Hidden };
  // Slots, row by row from the top.
  enum Slot { TopLeft, Top, TopRight, Left, Centre, Right, BottomLeft, Bottom, BottomRight };

  explicit StretchedImageView(QWidget *parent = nullptr);

  // Takes effect when the image is next set: callers set the widths first. A negative or
  // non-finite width counts as 0.
  void setSliceTop(double top, double left, double bottom, double right);
  // Keeps the image and cuts it into its nine slices; a null image clears them.
  void setTheImage(const QImage &image);
  QImage theImage() const { return mImage; }
  void setShowMiddle(Middle middle);

  // The nine source rectangles (points, y up, origin at the image's bottom-left), each clipped to
  // the image: strips wider than the image take only what lies on it. A slot whose rectangle is
  // empty (an image smaller than its border strips) stays empty.
  static std::array<QRectF, 9> sliceSourceRects(QSizeF imageSize, const SliceWidths &slices);
  // Where each slice goes in a view of `bounds` (points, y up), given each slice's own size; an
  // empty rectangle where nothing is drawn.
  static std::array<QRectF, 9> sliceDestinationRects(QSizeF bounds,
                                                     const std::array<QSizeF, 9> &sliceSizes,
                                                     const SliceWidths &slices);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  void makeImageSlices();

  QImage mImage;
  std::array<QImage, 9> mImageSegments;
  SliceWidths mSlices;
  Middle mMiddle = Middle::Shown;
};

}  // namespace vesk
