/*
 * Computes a pill's text inset; any non-finite input counts as zero.
 */
#include "widgets/PillMetrics.h"

#include <algorithm>
#include <cmath>

namespace vesk::PillMetrics {

double capIndent(double capRadius, double halfHeight) {
  const double r = std::isfinite(capRadius) ? std::max(capRadius, 0.0) : 0.0;
  const double a = std::isfinite(halfHeight) ? halfHeight : 0.0;
  // With r = 10 and a = 6, the inset is 10 - sqrt(64) = 2.
  return r - std::sqrt(std::max(r * r - a * a, 0.0));
}

}  // namespace vesk::PillMetrics
