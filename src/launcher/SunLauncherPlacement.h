#pragma once

#include <QPointF>
#include <QVariantMap>
#include <optional>
#include <span>

#include "launcher/ValidArea.h"
#include "widgets/ScreenHelper.h"

namespace vesk {

// Where the sun is kept, as stored under "LauncherLocation": the screen's index in the screen
// list, the fraction along the edge, and the directions from the sun into the screen.
struct SunLocation {
  int screenNumber = 0;
  double position = 1.0;   // along a top or bottom edge or at a corner: of the visible width; along
                           // a left or right edge: of the visible height
  int horzOrientation = -1;
  int vertOrientation = -1;

  // The default: the top-right corner of the first screen.
  static SunLocation determineGoodScreenLocation() { return {}; }

  // The stored dictionary; none when it is not a dictionary with numbers under the four keys.
  // Orientations are clamped to -1..1 and the position to 0..1.
  static std::optional<SunLocation> fromDictionary(const QVariant &stored);
  QVariantMap toDictionary() const;
  friend bool operator==(const SunLocation &, const SunLocation &) = default;
};

// The docking rules of the launcher, over a list of screens (y-up global coordinates; the first
// screen is the primary one). No display needed.
namespace SunLauncherPlacement {

// The places the sun may dock: every corner and edge of every screen's visible frame, without the
// seams between screens and without the first screen's top edge (where the top bar lives), also
// where a seam has split it.
void determineAcceptableAreas(ValidAreas &areas, std::span<const ScreenFrame> screens);

// The point 20 points into the screen from the stored place; the default place's point when the
// stored screen index is negative or not in the list. None without screens.
std::optional<QPointF> findScreenLocation(const SunLocation &location, std::span<const ScreenFrame> screens);

// The stored form of a sun whose centre is `sunCentre` with the launcher's directions; none when
// the centre is on no screen.
std::optional<SunLocation> locationForSun(QPointF sunCentre, int xDir, int yDir,
                                          std::span<const ScreenFrame> screens);

// The placement for a point: the weight is 0 (and nothing else is given) outside every area.
std::optional<ValidArea::Placement> sunPlaceForMouse(const ValidAreas &areas, QPointF point);

// Where the upload window is centred for a launcher at `anchor` with the given orientations
// (x 1 right, -1 left; y 1 up, -1 down).
QPointF screenLocationForProgress(QPointF anchor, int xOrientation, int yOrientation);

// The status-bar form's anchor: three quarters across the first screen, on its top edge.
QPointF statusBarAnchor(std::span<const ScreenFrame> screens);

}  // namespace SunLauncherPlacement
}  // namespace vesk
