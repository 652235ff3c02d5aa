#pragma once

#include <QRectF>
#include <QSizeF>

#include <optional>
#include <span>
#include <vector>

namespace vesk {

// The geometry of the monitor selector's strip of display thumbnails, in the strip's own
// coordinates (points, y up), as pure functions.
namespace MonitorSelectorLayout {

inline constexpr QSizeF kBorder{20, 15};
inline constexpr double kThumbSpacing = 20;

// One thumbnail per display, in display order: a single display fills the strip inset by the
// border; several get equal widths (strip width - 2 x 20 - 30), heights in their displays'
// proportions, left to right from (20, 15), 20 points apart.
std::vector<QRectF> itemRects(QSizeF contentSize, std::span<const QSizeF> displaySizes);

// Where the strip scrolls to show `item`: centred when possible, never left of the first item's
// margin.
double scrollTarget(std::span<const QRectF> items, std::size_t item, double visibleWidth);

bool canSelectPrevious(std::size_t count, std::optional<std::size_t> selected);
bool canSelectNext(std::size_t count, std::optional<std::size_t> selected);
// An index beyond the last selects the first.
std::size_t clampedIndex(std::size_t count, std::size_t index);

}  // namespace MonitorSelectorLayout
}  // namespace vesk
