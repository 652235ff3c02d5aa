/*
 * Makes blurred drop-shadow images and draws them. roundedRectShadow renders a shortened rounded
 * rectangle, blurs it with three box passes (blur over boxLine and boxRadii) and stores it in a
 * process-wide, mutex-guarded QCache keyed by every input that shapes the pixels.
 * drawRoundedRectShadow draws that image as a nine-patch in device pixels, stretching its middle
 * columns and rows back to full size. Arbitrary paths are instead rendered into a mask, tinted and
 * blurred by blurredSilhouette on every draw, without the cache. Each entry point first passes the
 * radius through usableBlurRadius and drops non-finite or oversized shapes.
 */
#include "widgets/ShadowHelper.h"

#include "widgets/PathShapes.h"

#include <QCache>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace vesk {
namespace {

struct ShadowCache {
  std::mutex mutex;
  // The total cost is 8 * 1024 KiB, 8 MiB of images; insert gives each image's cost in KiB, and
  // QCache evicts the least recently used entries once the total is exceeded.
  QCache<QString, QImage> images{8 * 1024};  // cost in KiB
};

ShadowCache &cache() {
  // A function-local static is built once, even with threads racing; because it is shared, every
  // access to `images` takes `mutex`.
  static ShadowCache instance;
  return instance;
}

// One box pass over a line of premultiplied pixels (`stride` apart) into a packed `out`; window
// 2 * radius + 1, transparent outside.
void boxLine(const QRgb *in, int stride, QRgb *out, int count, int radius) {
  // For radius 2 the window is 5 pixels: the pixel itself plus two on each side.
  const int window = 2 * radius + 1;
  long sum[4] = {0, 0, 0, 0};
  auto add = [&](QRgb p, int sign) {
    sum[0] += sign * qAlpha(p);
    sum[1] += sign * qRed(p);
    sum[2] += sign * qGreen(p);
    sum[3] += sign * qBlue(p);
  };
  // Primes the sum with pixels [0, radius), so that adding in[radius] at i = 0 completes the
  // window [-radius, radius], whose missing left part counts as transparent. The min stops the
  // read at the line's end when it is shorter than the radius.
  for (int i = 0; i < std::min(radius, count); ++i) {
    add(in[i * stride], 1);
  }
  for (int i = 0; i < count; ++i) {
    // The window slides one pixel: the pixel at i + radius enters, and the one at i - radius - 1
    // leaves.
    if (i + radius < count) add(in[(i + radius) * stride], 1);
    if (i - radius - 1 >= 0) add(in[(i - radius - 1) * stride], -1);
    // Always divides by the full window, even where it runs off the line, so edges fade toward
    // transparent. Adding window / 2 rounds to nearest: with window 5 and sum 12, (12 + 2) / 5 =
    // 2.
    auto avg = [&](long v) { return int((v + window / 2) / window); };
    // Writes to a separate buffer, because the source pixels behind i are still read as the window
    // leaves them.
    out[i] = qRgba(avg(sum[1]), avg(sum[2]), avg(sum[3]), avg(sum[0]));
  }
}

// Box widths whose three passes approximate a Gaussian of `sigma` (Kovesi's construction).
std::vector<int> boxRadii(double sigma) {
  // 12σ²/3 = 4σ², so ideal = sqrt(4σ² + 1). With σ = 2: ideal ≈ 4.12, lower = 4, made odd = 3,
  // upper = 5, and m = round((48 - 27 - 36 - 9) / -16) = 2. The result is radii {1, 1, 2}. A tiny
  // σ gives lower = 1 and radius 0, which blur skips.
  const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
  int lower = int(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  const double m = std::round((12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) /
                              (-4.0 * lower - 4));
  std::vector<int> radii;
  for (int i = 0; i < 3; ++i) {
    radii.push_back(((i < m ? lower : upper) - 1) / 2);
  }
  return radii;
}

// Shapes whose shadow image would be larger than this on a side get no shadow: such a size comes
// from a broken layout, and the image could not be allocated anyway.
constexpr double kMaxShadowSide = 16384;

bool fitsAShadowImage(QSizeF size) {
  return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() <= kMaxShadowSide &&
         size.height() <= kMaxShadowSide;
}

double deviceScale(const QPainter &painter) {
  const QTransform &t = painter.deviceTransform();
  // The scale is the length of the transformed unit x or y vector, whichever is larger; scale(2,
  // 2) gives 2. The 1e-6 floor keeps the divisions by the scale in drawPathShadow finite under a
  // degenerate transform.
  return std::max({std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()), 1e-6});
}

// One piece of a nine-patch along an axis: the patch's pixels [from, fromEnd) drawn over the full
// shadow's [to, toEnd).
struct Piece {
  int from, fromEnd, to, toEnd;
};

// With from 10, to 13, extra 100 and length 40, the pieces are {0,10,0,10}, {10,13,10,113} and
// {13,40,113,140}. The three middle pixels cover 103.
std::vector<Piece> pieces(const ShadowHelper::Stretch &stretch, int length) {
  if (stretch.extra == 0) return {{0, length, 0, length}};
  return {{0, stretch.from, 0, stretch.from},
          {stretch.from, stretch.to, stretch.from, stretch.to + stretch.extra},
          {stretch.to, length, stretch.to + stretch.extra, length + stretch.extra}};
}

}  // namespace

std::optional<double> ShadowHelper::usableBlurRadius(double blurRadius) {
  if (!std::isfinite(blurRadius)) return std::nullopt;
  return std::clamp(blurRadius, 0.0, kMaxBlurRadius);
}

int ShadowHelper::margin(double blurRadius) {
  const std::optional<double> radius = usableBlurRadius(blurRadius);
  // Blurs use σ = radius / 2, so the margin is 3σ rounded up plus one pixel. A radius of 10 gives
  // ceil(15) + 1 = 16.
  return !radius || *radius <= 0 ? 0 : int(std::ceil(1.5 * *radius)) + 1;
}

void ShadowHelper::blur(QImage &image, double blurRadiusPx) {
  const std::optional<double> radius = usableBlurRadius(blurRadiusPx);
  if (!radius || *radius <= 0 || image.isNull()) {
    return;
  }
  blurRadiusPx = *radius;
  // boxLine reads pixels as premultiplied QRgb, so any other format is converted first.
  if (image.format() != QImage::Format_ARGB32_Premultiplied) {
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  const int w = image.width();
  const int h = image.height();
  // The stride is counted in pixels, not bytes, since bytesPerLine may include padding at the end
  // of each row.
  const int stride = int(image.bytesPerLine() / sizeof(QRgb));
  // One scratch line, long enough for either a row or a column, serves all passes.
  std::vector<QRgb> scratch(std::size_t(std::max(w, h)));
  auto *bits = reinterpret_cast<QRgb *>(image.bits());
  // Each box pass blurs every row and then every column, since the box filter is separable.
  for (int radius : boxRadii(blurRadiusPx / 2)) {
    if (radius <= 0) continue;
    for (int y = 0; y < h; ++y) {
      QRgb *row = bits + std::ptrdiff_t(y) * stride;
      boxLine(row, 1, scratch.data(), w, radius);
      std::copy_n(scratch.data(), w, row);
    }
    for (int x = 0; x < w; ++x) {
      QRgb *column = bits + x;
      boxLine(column, stride, scratch.data(), h, radius);
      for (int y = 0; y < h; ++y) column[std::ptrdiff_t(y) * stride] = scratch[std::size_t(y)];
    }
  }
}

ShadowHelper::NinePatch ShadowHelper::roundedRectShadow(QSize size, double cornerRadius,
                                                       double blurRadius, const QColor &color,
                                                       double devicePixelRatio) {
  const std::optional<double> usable = usableBlurRadius(blurRadius);
  const double dpr = std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1.0;
  // An empty NinePatch has a null image, which callers take as no shadow.
  if (!usable || !fitsAShadowImage(QSizeF(size) * dpr) || !std::isfinite(cornerRadius)) return {};
  blurRadius = *usable;
  // A negative size is treated as 0.
  size = size.expandedTo(QSize(0, 0));
  const int m = margin(blurRadius);
  // In device pixels: the shape, the whole shadow and the shape's place in it.
  const QSizeF shape = QSizeF(size) * dpr;
  const QSize full = (QSizeF(size + QSize(2 * m, 2 * m)) * dpr).toSize();
  const double inset = m * dpr;
  // The corner is clamped to [0, half the shorter side], so the rounded rectangle stays well
  // formed.
  const double corner = std::clamp(cornerRadius * dpr, 0.0, std::min(shape.width(), shape.height()) / 2);
  // Past the corners and the blur's reach every column of the shadow is alike (every row too):
  // the patch is the shadow of a rectangle kept just long enough for a few such columns.
  int reach = 0;
  // `reach` is how far the three passes together spread one pixel.
  for (int radius : boxRadii(blurRadius * dpr / 2)) reach += std::max(radius, 0);
  // With corner 8 and reach 10, shortest is 2 * 18 + 12 = 48. A 200-pixel side then gets extra =
  // 152, from = ceil(inset + 18) + 2 and to = from + 3. The image is 152 pixels shorter, and its
  // three middle columns are drawn 155 wide.
  const double shortest = 2 * (std::ceil(corner) + reach) + 12;
  const auto stretchOf = [&](double length) {
    Stretch stretch;
    if (length <= shortest + 1) return stretch;
    stretch.extra = int(std::floor(length - shortest));
    stretch.from = int(std::ceil(inset + corner + reach)) + 2;
    stretch.to = stretch.from + 3;
    return stretch;
  };
  NinePatch patch;
  patch.columns = stretchOf(shape.width());
  patch.rows = stretchOf(shape.height());
  // The image and the rectangle drawn into it are both shortened by `extra`, so the stretched
  // pieces rebuild the full shadow.
  const QSize pixels(full.width() - patch.columns.extra, full.height() - patch.rows.extra);
  const QRectF drawn(inset, inset, shape.width() - patch.columns.extra, shape.height() - patch.rows.extra);
  // The key holds every value that shapes the pixels. Doubles go in at 12 significant digits, so
  // nearby values stay distinct, and the colour goes in as 8 hex digits.
  const QString key = QStringLiteral("%1x%2/%3,%4,%5x%6/%7/%8/%9")
                          .arg(pixels.width())
                          .arg(pixels.height())
                          .arg(drawn.x(), 0, 'g', 12)
                          .arg(drawn.y(), 0, 'g', 12)
                          .arg(drawn.width(), 0, 'g', 12)
                          .arg(drawn.height(), 0, 'g', 12)
                          .arg(corner, 0, 'g', 12)
                          .arg(blurRadius * dpr, 0, 'g', 12)
                          .arg(color.rgba(), 8, 16);
  ShadowCache &c = cache();
  {
    std::lock_guard lock(c.mutex);
    // The image is copied out while the lock is held, because a later insert may evict and delete
    // the cached object.
    if (const QImage *hit = c.images.object(key)) {
      patch.image = *hit;
      return patch;
    }
  }
  // Rendering happens outside the lock, so threads missing different keys don't wait for each
  // other. Two threads missing the same key both render it, and the later insert replaces the
  // earlier entry.
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  // The image is null when it could not be allocated.
  if (image.isNull()) return {};
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(PathShapes::bezierPathWithRoundedRect(drawn, corner), color);
  }
  blur(image, blurRadius * dpr);
  std::lock_guard lock(c.mutex);
  // The cache takes ownership of the new QImage, with a cost of at least 1 KiB. If that cost
  // exceeds the whole cache, QCache deletes the copy at once; the returned patch keeps its own
  // image either way.
  c.images.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
  patch.image = image;
  return patch;
}

QImage ShadowHelper::blurredSilhouette(const QImage &source, double blurRadius, const QColor &color) {
  const std::optional<double> usable = usableBlurRadius(blurRadius);
  if (!usable || source.isNull()) return {};
  const int m = margin(*usable);
  QImage out(source.width() + 2 * m, source.height() + 2 * m, QImage::Format_ARGB32_Premultiplied);
  if (out.isNull()) return {};  // too large to allocate: no shadow rather than a crash
  out.fill(Qt::transparent);
  const QImage alpha = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (alpha.isNull()) return {};
  const QRgb tint = color.rgba();
  for (int y = 0; y < alpha.height(); ++y) {
    const auto *in = reinterpret_cast<const QRgb *>(alpha.constScanLine(y));
    auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y + m)) + m;
    for (int x = 0; x < alpha.width(); ++x) {
      // Only the source's alpha matters; its colour is ignored. A fully opaque source pixel under
      // a tint with alpha 85 gives alpha 85, and the tint's channels are then premultiplied by it.
      const int a = qAlpha(in[x]) * qAlpha(tint) / 255;
      dst[x] = qPremultiply(qRgba(qRed(tint), qGreen(tint), qBlue(tint), a));
    }
  }
  // The blur runs at the given radius in the source's pixels; it is not scaled here.
  blur(out, *usable);
  return out;
}

void ShadowHelper::drawRoundedRectShadow(QPainter &painter, const QRectF &rect, double cornerRadius,
                                         const ShadowStyle &style) {
  if (!fitsAShadowImage(rect.size()) || !std::isfinite(rect.x()) || !std::isfinite(rect.y()) ||
      rect.width() <= 0 || rect.height() <= 0 || style.color.alpha() == 0) {
    return;
  }
  const double dpr = deviceScale(painter);
  // The size is rounded up to whole logical pixels, so rects that differ only by fractions share
  // one cache entry.
  const QSize size(int(std::ceil(rect.width())), int(std::ceil(rect.height())));
  const NinePatch patch = roundedRectShadow(size, cornerRadius, style.blurRadius, style.color, dpr);
  if (patch.image.isNull()) return;
  // The margin is in logical units here, matching the roundedRectShadow image, which spans (size +
  // 2m) * dpr device pixels.
  const int m = margin(style.blurRadius);
  const QRectF target(rect.topLeft() + style.offset - QPointF(m, m),
                      QSizeF(size.width() + 2 * m, size.height() + 2 * m));
  // Drawn in device pixels from a whole pixel, so the pieces meet without a seam or an overlap
  // (painters here only scale and translate).
  const QPoint origin = painter.deviceTransform().mapRect(target).topLeft().toPoint();
  const std::vector<Piece> columns = pieces(patch.columns, patch.image.width());
  const std::vector<Piece> rows = pieces(patch.rows, patch.image.height());
  painter.save();
  // With the transform reset, pieces are placed and sized in device pixels, the units the patch is
  // measured in.
  painter.resetTransform();
  for (const Piece &row : rows) {
    for (const Piece &column : columns) {
      painter.drawImage(QRect(origin.x() + column.to, origin.y() + row.to, column.toEnd - column.to,
                              row.toEnd - row.to),
                        patch.image,
                        QRect(column.from, row.from, column.fromEnd - column.from, row.fromEnd - row.from));
    }
  }
  painter.restore();
}

void ShadowHelper::drawPathShadow(QPainter &painter, const QPainterPath &path, const ShadowStyle &style) {
  const QRectF bounds = path.boundingRect();
  // usableBlurRadius returns nothing for a NaN or infinite radius, which draws no shadow.
  if (bounds.isEmpty() || style.color.alpha() == 0 || !usableBlurRadius(style.blurRadius)) {
    return;
  }
  const double scale = deviceScale(painter);
  if (!std::isfinite(bounds.x()) || !std::isfinite(bounds.y()) || !fitsAShadowImage(bounds.size() * scale)) {
    return;
  }
  // The mask is sized in device pixels, so the blurred shadow matches the screen's pixels rather
  // than being scaled up.
  const QSize pixels(int(std::ceil(bounds.width() * scale)) + 1, int(std::ceil(bounds.height() * scale)) + 1);
  QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    // Scaling first, then translating by -topLeft, puts the path's bounding box at the mask's
    // origin.
    p.translate(-bounds.topLeft());
    p.fillPath(path, Qt::black);
  }
  const double blurPx = style.blurRadius * scale;
  const QImage shadow = blurredSilhouette(mask, blurPx, style.color);
  if (shadow.isNull()) return;
  // The margin is converted from device pixels back to user units. A blurPx of 10 at scale 2 gives
  // margin 16, which is 8 units.
  const double m = margin(blurPx) / scale;
  painter.drawImage(QRectF(bounds.topLeft() + style.offset - QPointF(m, m),
                           QSizeF(shadow.width() / scale, shadow.height() / scale)),
                    shadow);
}

void ShadowHelper::clearCache() {
  std::lock_guard lock(cache().mutex);
  cache().images.clear();
}

}  // namespace vesk
