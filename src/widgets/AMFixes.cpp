/*
 * Font heights for centring titles: the x-height straight from Qt's metrics, and a cap height that
 * is swapped for a measured value when the general system font, at a few sizes, reports its cap
 * height equal to its ascent.
 */
#include "widgets/AMFixes.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <cmath>
#include <optional>

namespace vesk::AMFixes {
namespace {

double sizeInPixels(const QFont &font) {
  return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

std::optional<double> capHeightCorrectionFor(const QFont &font) {
  if (font.family() != QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()) {
    return std::nullopt;
  }
  // Rounded to the nearest whole size, so 12.6 is looked up as 13.
  switch (std::lround(sizeInPixels(font))) {
    case 9: return 7.0;
    case 11: return 8.0;
    case 13: return 9.5;
    default: return std::nullopt;
  }
}

}  // namespace

double fixed_xHeight(const QFont &font) { return QFontMetricsF(font).xHeight(); }

double fixed_capHeight(const QFont &font) {
  const QFontMetricsF metrics(font);
  if (metrics.capHeight() == metrics.ascent()) {
    if (const auto corrected = capHeightCorrectionFor(font)) {
      return *corrected;
    }
  }
  return metrics.capHeight();
}

}  // namespace vesk::AMFixes
