#pragma once

#include <QPointF>
#include <QRectF>
#include <optional>

namespace vesk {

// Where the launcher sits, for placing toasts beside it: its centre in y-up global coordinates (points,
// y up) and the directions from it into the screen (x: 1 right, -1 left; y: 1 up, -1 down; 0
// along an edge).
struct LauncherScreenPosition {
  QPointF position;
  int xOrientation = 0;
  int yOrientation = 0;
  // The launcher's window (y-up), in which it opens its controls (the sun's balls); none for the
  // status-bar form.
  std::optional<QRectF> frame = std::nullopt;
};

// What a toast asks of the launcher it is shown beside; the launcher implements it. GUI thread.
class VeskToastAnchor {
 public:
  virtual ~VeskToastAnchor() = default;
  // The launcher's position; nothing while it has none to give.
  virtual std::optional<LauncherScreenPosition> getLauncherScreenPos() const = 0;
};

}  // namespace vesk
