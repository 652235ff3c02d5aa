/*
 * Places the font panel relative to the text's frame and the screens' visible frames. The spot
 * above the text is kept when it fits; otherwise the frame moves beside the text and is clamped
 * vertically into the screen. If it still sticks out on the right, it falls back to the text's
 * left.
 */
#include "editors/text/FontSelectorPlacement.h"

namespace vesk {

namespace {

// y up: a rectangle's y is its lower edge.
double outerTopOf(const QRectF &r) { return r.y() + r.height(); }
double outerRightOf(const QRectF &r) { return r.x() + r.width(); }

}  // namespace

QRectF fontSelectorFrameForText(std::span<const ScreenFrame> screens, const QRectF &text,
                                QSizeF selectorSize, double fontPointSize) {
  QRectF f(QPointF(text.x(), text.y() + 8), selectorSize);
  const auto screen = ScreenHelper::screenContainingPoint(screens, QPointF(text.x(), text.y()));
  if (screen) {
    const QRectF visible = screens[*screen].visibleFrame;
    // Only the right and upper edges are tested, and both tests are strict.
    if (outerRightOf(visible) > outerRightOf(f) && outerTopOf(visible) > outerTopOf(f)) {
      return f;
    }
  }
  // A text 20 points wide or less counts as narrow, and the panel goes 8 points to its left.
  const bool narrow = text.width() <= 20;
  f.moveLeft(narrow ? text.x() - f.width() - 8 : outerRightOf(text) + 8);
  f.moveTop(text.y() + 8 - f.height());   // QRectF's top is the lower edge in y-up use
  if (screen) {
    const QRectF visible = screens[*screen].visibleFrame;
    if (outerTopOf(f) > outerTopOf(visible)) f.moveTop(outerTopOf(visible) - f.height());
    if (f.y() < visible.y()) f.moveTop(visible.y());
    if (narrow && f.x() < visible.x()) {
      f.moveLeft(text.x());
      if (text.y() + 8 + f.height() <= outerTopOf(visible)) {
        f.moveTop(text.y() + 8);
      } else {
        f.moveTop((text.y() - text.height()) - 8 - fontPointSize - f.height());
      }
    }
  }
  if (!screen || outerRightOf(f) > outerRightOf(screens[*screen].visibleFrame)) {
    f.moveLeft(text.x() - f.width() - 8);
  }
  return f;
}

}  // namespace vesk
