#pragma once

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QRgb>

namespace vesk::HighlightBlend {

// The highlighter's "plus darker" blend of an opaque colour laid on at `fraction` (0 to 1) of its
// strength, over one premultiplied pixel: with the source's premultiplied colour s and alpha a
// (= fraction) and the destination's d and alpha b, each channel becomes
//   s (1 - b) + d (1 - a) + max(0, b s + a d - a b)
// and the alpha a + b - a b. Over an opaque pixel that is d (1 - a) + a max(0, S + D - 1): white
// takes the colour, black stays black, and two colours darken each other. Pure; any thread.
QRgb plusDarker(QRgb destination, QRgb color, double fraction);

// Applies plusDarker to every pixel of `target` (Format_ARGB32_Premultiplied) inside `region`
// (the target's pixel coordinates; clipped to the image).
void plusDarker(QImage &target, const QRegion &region, const QColor &color, double fraction);

}  // namespace vesk::HighlightBlend
