/*
 * Implements the highlighter blend in 8-bit integer arithmetic on premultiplied ARGB. sourceFor
 * turns the colour and fraction into a premultiplied source, blend combines that source with one
 * destination pixel, and the image overload applies it to every pixel of a region.
 */
#include "editors/render/HighlightBlend.h"

#include <algorithm>
#include <cmath>

namespace vesk::HighlightBlend {

namespace {

// a * b / 255, rounded.
inline int mul255(int a, int b) {
  const int t = a * b + 128;
  // This rounds exactly without a division: 255·255 gives t = 65153 and (65153 + 254) >> 8 = 255,
  // while 128·128 gives 64.
  return (t + (t >> 8)) >> 8;
}

struct Source {
  int r, g, b;   // premultiplied by the alpha
  int a;
};

inline int channel(int s, int d, int a, int b) {
  const int value = mul255(s, 255 - b) + mul255(d, 255 - a) +
                    std::max(0, mul255(b, s) + mul255(a, d) - mul255(a, b));
  // Capped at 255 so the channel fits in a byte.
  return std::min(value, 255);
}

inline QRgb blend(QRgb dst, const Source &src) {
  const int b = qAlpha(dst);
  const int alpha = std::min(255, src.a + b - mul255(src.a, b));
  return qRgba(channel(src.r, qRed(dst), src.a, b), channel(src.g, qGreen(dst), src.a, b),
               channel(src.b, qBlue(dst), src.a, b), alpha);
}

Source sourceFor(QRgb color, double fraction) {
  // The fraction is clamped to 0..1 first; 0.5 gives a = 128, and pure red becomes (128, 0, 0).
  const int a = static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 255.0));
  return {mul255(qRed(color), a), mul255(qGreen(color), a), mul255(qBlue(color), a), a};
}

}  // namespace

QRgb plusDarker(QRgb destination, QRgb color, double fraction) {
  return blend(destination, sourceFor(color, fraction));
}

void plusDarker(QImage &target, const QRegion &region, const QColor &color, double fraction) {
  if (target.format() != QImage::Format_ARGB32_Premultiplied) {
    // An image in any other format is left unchanged, and no error is given.
    return;
  }
  const Source src = sourceFor(color.rgb(), fraction);
  const QRegion clipped = region.intersected(target.rect());
  for (const QRect &rect : clipped) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      auto *line = reinterpret_cast<QRgb *>(target.scanLine(y));
      for (int x = rect.left(); x <= rect.right(); ++x) {
        line[x] = blend(line[x], src);
      }
    }
  }
}

}  // namespace vesk::HighlightBlend
