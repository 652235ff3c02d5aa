#pragma once

#include <QFont>

namespace vesk {

// x-height and cap height of a font, corrected for the system font at the three sizes the custom
// cells centre their titles at (9, 11 and 13 pixels), where the font's own metrics are off.
namespace AMFixes {

double fixed_xHeight(const QFont &font);
// Corrected only when the font reports a cap height equal to its ascent; otherwise its own.
double fixed_capHeight(const QFont &font);

}  // namespace AMFixes
}  // namespace vesk
