/*
 * Computes the thumbnail strip's geometry with stateless functions: itemRects lays out one
 * rectangle per display, scrollTarget picks the strip's horizontal offset for a chosen item, and
 * the rest decide button enablement and index clamping from a count and an optional selection.
 */
#include "capture/MonitorSelectorLayout.h"

#include <algorithm>
#include <cmath>

namespace vesk::MonitorSelectorLayout {

std::vector<QRectF> itemRects(QSizeF content, std::span<const QSizeF> displays) {
  std::vector<QRectF> rects;
  if (displays.size() == 1) {
    rects.push_back(QRectF(QPointF(), content).adjusted(kBorder.width(), kBorder.height(), -kBorder.width(),
                                                        -kBorder.height()));
    return rects;
  }
  // Example: a 400-point strip gives trunc(400 - 40 - 30) = 330 points per thumbnail; a display of
  // zero width gets height 0 instead of a division by zero.
  const double width = std::trunc(content.width() - 2 * kBorder.width() - 30);
  double x = kBorder.width();
  for (QSizeF display : displays) {
    const double height = display.width() > 0 ? width * display.height() / display.width() : 0;
    rects.push_back(QRectF(x, kBorder.height(), width, height));
    x += width + kThumbSpacing;
  }
  return rects;
}

double scrollTarget(std::span<const QRectF> items, std::size_t item, double visibleWidth) {
  if (items.empty() || item >= items.size()) return 0;
  return std::max(items.front().x() - kBorder.width(), items[item].center().x() - visibleWidth / 2);
}

bool canSelectPrevious(std::size_t count, std::optional<std::size_t> selected) {
  return count >= 2 && selected && *selected > 0;
}

bool canSelectNext(std::size_t count, std::optional<std::size_t> selected) {
  return count >= 2 && selected && *selected + 1 < count;
}

std::size_t clampedIndex(std::size_t count, std::size_t index) { return index < count ? index : 0; }

}  // namespace vesk::MonitorSelectorLayout
