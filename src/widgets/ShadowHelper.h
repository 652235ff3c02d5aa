#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <optional>

class QPainter;
class QPainterPath;

namespace vesk {

// A drop shadow's look: colour, blur radius and offset (y-up: a negative y offset falls below).
struct ShadowStyle {
  QColor color = QColor(0, 0, 0, 85);
  double blurRadius = 0;
  QPointF offset;

  static ShadowStyle shadowWithColor(const QColor &color, double blurRadius, QPointF offset) {
    return ShadowStyle{color, blurRadius, offset};
  }
};

// Blurred ARGB shadow images. Shadows of rounded rectangles are nine-patches cached by radius, blur
// and colour, so windows that repaint often (tooltips, attached windows, shadowed views) blur once.
class ShadowHelper {
 public:
  // The largest blur radius drawn, in device pixels; larger ones are drawn at this radius (a wider
  // blur would spread the shadow too thin to see, at a quadratic cost in memory).
  static constexpr double kMaxBlurRadius = 256;
  // The blur radius a shadow is drawn with: negative is none (0), larger than kMaxBlurRadius is
  // kMaxBlurRadius. NaN or infinite: no shadow at all.
  static std::optional<double> usableBlurRadius(double blurRadius);

  // The space a shadow of `blurRadius` spreads beyond its shape on every side (whole pixels); 0 for
  // a radius that draws no shadow.
  static int margin(double blurRadius);

  // Along one axis of a nine-patch: the patch's pixels [from, to) stand for `extra` more of the
  // same; none when `extra` is 0.
  struct Stretch {
    int from = 0;
    int to = 0;
    int extra = 0;
  };
  // A shadow as a nine-patch: `image` (ARGB32 premultiplied, device pixels) drawn with its middle
  // columns and rows stretched is exactly the whole shadow, `extra` pixels longer on each axis.
  struct NinePatch {
    QImage image;
    Stretch columns;
    Stretch rows;
  };
  // Shadow of a rounded rectangle of `size` (logical pixels) at `devicePixelRatio`: the shape's
  // silhouette in `color` grown by margin() on each side, blurred. Past its corners and the blur's
  // reach every column (row) of such a shadow is alike, so only a rectangle long enough to show
  // that is blurred, whatever the size (a shadow under a 4K capture costs what a small one does).
  // Cached. A null image when the blur draws no shadow or the size is unusable.
  static NinePatch roundedRectShadow(QSize size, double cornerRadius, double blurRadius,
                                     const QColor &color, double devicePixelRatio = 1.0);

  // Blurred silhouette of `source`'s alpha channel in `color`, grown by margin() on every side
  // (in the source's device pixels). Not cached: for text and one-off shapes. A null image when
  // the radius draws no shadow or the image cannot be made.
  static QImage blurredSilhouette(const QImage &source, double blurRadius, const QColor &color);

  // Draws the shadow of a rounded rectangle `rect` (painter user space) with `style`. The offset
  // is applied in user space, so in a y-up painter a negative y offset falls below.
  static void drawRoundedRectShadow(QPainter &painter, const QRectF &rect, double cornerRadius,
                                    const ShadowStyle &style);

  // Draws the shadow of an arbitrary path (rendered, blurred; not cached).
  static void drawPathShadow(QPainter &painter, const QPainterPath &path, const ShadowStyle &style);

  // In-place blur of an ARGB32 premultiplied image: three box passes approximating a Gaussian
  // whose standard deviation is half the blur radius (the usual reading of a blur radius).
  static void blur(QImage &image, double blurRadiusPx);

  static void clearCache();
};

}  // namespace vesk
