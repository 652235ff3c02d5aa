#pragma once

#include <QColor>

namespace vesk {

// Colour derivations the custom widgets share.
namespace AMAdditions {

// Hue 0.2, saturation 0.2, brightness 1.0, opaque.
QColor lightYellowColor();
// The platform's tool-tip colours (the application palette's ToolTipBase / ToolTipText).
QColor am_toolTipColor();
QColor am_toolTipTextColor();

// The colour with half its alpha.
QColor disabledColor(const QColor &color);
// Bright colours: same hue, full saturation, half the brightness. Dark ones (brightness <= 0.3):
// the highlight colour's hue at full saturation and brightness.
QColor accentColor(const QColor &color);
QColor lighterColor(const QColor &color);

}  // namespace AMAdditions
}  // namespace vesk
