#pragma once

#include "widgets/ScreenHelper.h"

#include <QRectF>
#include <QSizeF>
#include <span>

namespace vesk {

// Where the font selector goes beside the text being edited. Y-up global coordinates (y up):
// `text` is the text's screen rectangle, its top-left corner at (text.x, text.y), so the text
// reaches down to text.y - text.height. First choice: just above the text, left edges aligned;
// otherwise beside it (left of a narrow text), tops 8 above the text and kept within the screen's
// visible frame; a narrow text near the left edge gets it above or below. `fontPointSize` is the
// current font's size (room for one line when it goes below).
QRectF fontSelectorFrameForText(std::span<const ScreenFrame> screens, const QRectF &text,
                                QSizeF selectorSize, double fontPointSize);

}  // namespace vesk
