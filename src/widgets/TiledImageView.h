#pragma once

#include <QImage>
#include <QWidget>
#include <vector>

namespace vesk {

// Repeats its image over its frame from an offset, at full opacity: the moving film strips at the
// sides of the recording frame (the owner moves yOffset on a timer and redisplays).
class TiledImageView : public QWidget {
  Q_OBJECT
 public:
  explicit TiledImageView(QWidget *parent = nullptr);

  void setImage(const QImage &image);
  QImage image() const { return mImage; }
  // Offsets in points; setting them does not redisplay.
  double xOffset() const { return mXOffset; }
  double yOffset() const { return mYOffset; }
  void setYOffset(double offset) { mYOffset = offset; }

  // Bottom-left corners (points, y up) of the tiles covering a frame of `frameSize`: columns from
  // the x offset, each starting again at the y offset, positions truncated toward zero after each
  // step. Only tiles that reach the frame are listed, whatever the offset (the film strips' offsets
  // grow without end). Empty for an image without area or a non-finite offset. A step that a
  // truncation would swallow (an image less than a point wide or high) advances one point, so the
  // walk always ends.
  static std::vector<QPointF> tileOrigins(QSizeF imageSize, QSizeF frameSize, double xOffset,
                                          double yOffset);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QImage mImage;
  double mXOffset = 0;
  double mYOffset = 0;
};

}  // namespace vesk
