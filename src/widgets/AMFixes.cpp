#include "widgets/AMFixes.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <cmath>
#include <optional>

namespace vesk::AMFixes {
namespace {

struct Correction {
  double xHeight;
  double capHeight;
};

double sizeInPixels(const QFont &font) {
  return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

std::optional<Correction> correctionFor(const QFont &font) {
  if (font.family() != QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()) {
    return std::nullopt;
  }
  switch (std::lround(sizeInPixels(font))) {
    case 9: return Correction{5.655762, 7.0};
    case 11: return Correction{6.912598, 8.0};
    case 13: return Correction{8.169434, 9.5};
    default: return std::nullopt;
  }
}

}  // namespace

double fixed_xHeight(const QFont &font) {
  if (const auto c = correctionFor(font)) {
    return c->xHeight;
  }
  return QFontMetricsF(font).xHeight();
}

double fixed_capHeight(const QFont &font) {
  const QFontMetricsF metrics(font);
  if (metrics.capHeight() == metrics.ascent()) {
    if (const auto c = correctionFor(font)) {
      return c->capHeight;
    }
  }
  return metrics.capHeight();
}

}  // namespace vesk::AMFixes
