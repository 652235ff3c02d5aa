#pragma once

namespace vesk::PillMetrics {

// How far a text line of half-height `halfHeight` must stand in from the end of a pill (a capsule
// whose caps have radius `capRadius`) so that its corners stay inside the round cap:
// r - sqrt(r^2 - a^2). The pill layouts of the roll-over button and the button bar build their text
// insets on it. With a large font (a > r), or a frame so low that the radius itself goes negative,
// the radicand would be negative and the inset NaN; both are clamped at 0, so the text then gets
// the whole cap as inset and nothing lays out at NaN.
double capIndent(double capRadius, double halfHeight);

}  // namespace vesk::PillMetrics
