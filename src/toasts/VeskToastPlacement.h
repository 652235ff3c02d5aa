#pragma once

#include <QRectF>
#include <QSizeF>
#include <optional>
#include <span>

#include "toasts/VeskToastAnchor.h"
#include "widgets/ScreenHelper.h"

namespace vesk::VeskToastPlacement {

// Gap between a toast and the corner of the screen when there is no launcher.
inline constexpr double kCornerMargin = 20;

// The frame of a toast of `size` (y-up global coordinates). Beside the launcher: centred on it, then
// moved away from it into the screen by 100 points plus half the toast (and 20 points more along
// an edge), above or below it by half the toast plus 30 points; then kept inside the visible frame
// of the screen under its centre (left and bottom edges first, then right and top). A toast that
// then lies over the launcher's window goes to the nearest place beside that window, still inside
// the same visible frame, so that neither covers the other's controls (the toast's buttons, the
// sun's balls). Without a launcher position: the bottom-right corner of the primary screen's
// visible frame.
QRectF toastFrame(QSizeF size, const std::optional<LauncherScreenPosition> &launcher,
                  std::span<const ScreenFrame> screens);

// `frame` when it does not meet `taken`, else moved the least way to lie beside it (left, right,
// below or above) inside `bounds`; as it is when there is no room beside it.
QRectF clearOf(const QRectF &frame, const QRectF &taken, const QRectF &bounds);

// `frame` moved inside `bounds`: left and bottom first, then right and top (so a toast larger than
// the bounds keeps its top-left corner inside).
QRectF clampInto(QRectF frame, const QRectF &bounds);

}  // namespace vesk::VeskToastPlacement
