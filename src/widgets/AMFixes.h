#pragma once

#include <QFont>

namespace vesk {

// x-height and cap height of a font, for the custom cells that centre their titles on them.
namespace AMFixes {

// The font's own x-height: the rasteriser's metrics are right for every font here.
double fixed_xHeight(const QFont &font);
// The font's own cap height, unless the font reports it equal to its ascent (metrics without a
// cap height): then, for the system font at 9, 11 and 13 pixels, a measured value.
double fixed_capHeight(const QFont &font);

}  // namespace AMFixes
}  // namespace vesk
