/*
 * Derives colour variants in HSV for the custom widgets. It halves the alpha for disabled looks,
 * builds a saturated accent, and lightens a colour for lighter shades.
 */
#include "widgets/AMAdditions.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

namespace vesk::AMAdditions {

QColor disabledColor(const QColor &color) {
  QColor c = color;
  c.setAlphaF(color.alphaF() / 2);
  return c;
}

QColor accentColor(const QColor &color) {
  const QColor hsv = color.toHsv();
  if (hsv.valueF() > 0.3f) {
    return QColor::fromHsvF(std::max(hsv.hueF(), 0.0f), 1.0f, hsv.valueF() / 2, hsv.alphaF());
  }
  const QColor tint = QGuiApplication::palette().color(QPalette::Highlight).toHsv();
  return QColor::fromHsvF(std::max(tint.hueF(), 0.0f), 1.0f, 1.0f, tint.alphaF());
}

QColor lighterColor(const QColor &color) {
  const QColor hsv = color.toHsv();
  float b = hsv.valueF();
  float s = hsv.saturationF();
  if (b <= 0.4f) {
    b = 0.6f;
  } else if (b < 0.9f) {
    // Mid brightness grows by 30% plus 0.1: 0.5 becomes 0.5 + 0.15 + 0.1 = 0.75, and 0.8 becomes
    // 1.14, which the clamp below brings to 1.
    b = b + 0.3f * b + 0.1f;
  } else {
    b = 1.0f;
    // Near white, a strong saturation is halved less 0.1 (0.6 gives 0.2), while a weak one gains
    // 0.25 (0.1 gives 0.35).
    s = s > 0.12f ? std::max(0.5f * s - 0.1f, 0.0f) : s + 0.25f;
  }
  // Hue is -1 for greys; keep them grey.
  return QColor::fromHsvF(std::max(hsv.hueF(), 0.0f), std::min(s, 1.0f), std::min(b, 1.0f), hsv.alphaF());
}

}  // namespace vesk::AMAdditions
