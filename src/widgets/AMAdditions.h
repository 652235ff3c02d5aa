#pragma once

#include <QColor>

namespace vesk {

// Colour derivations the custom widgets share.
namespace AMAdditions {


// The colour with half its alpha.
QColor disabledColor(const QColor &color);
// Bright colours: same hue, full saturation, half the brightness. Dark ones (brightness <= 0.3):
// the highlight colour's hue at full saturation and brightness.
QColor accentColor(const QColor &color);
QColor lighterColor(const QColor &color);

}  // namespace AMAdditions
}  // namespace vesk
