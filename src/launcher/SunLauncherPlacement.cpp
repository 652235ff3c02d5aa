/*
 * Converts the launcher's stored sun place to and from a dictionary, and works out over a list of
 * screens where the sun may dock, where it stands and where related windows go. Each function uses
 * a screen's visible frame, or its full frame when the visible one is empty, and reads coordinates
 * y-up. locationForSun produces the SunLocation that toDictionary stores and fromDictionary reads
 * back, and findScreenLocation turns it into a point again.
 */
#include "launcher/SunLauncherPlacement.h"

#include <algorithm>
#include <cmath>

#include "platform/PropertyList.h"

namespace vesk {

namespace {
constexpr const char *kScreenNumberKey = "sunScreenNumber";
constexpr const char *kScreenPositionKey = "sunScreenPosition";
constexpr const char *kHorzKey = "sunScreenHorzOrientation";
constexpr const char *kVertKey = "sunScreenVertOrientation";
constexpr double kIntoScreen = 20;

// Bools count as numbers here, so true or false under a key still passes the check in
// fromDictionary.
bool isNumber(const QVariant &value) {
  return value.typeId() == QMetaType::Bool || PropertyList::isNumber(value);
}

// The sign of the value: 0.4 gives 1, -3 gives -1 and 0 gives 0. This is how stored orientations
// are squeezed into -1..1.
int direction(double value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }
}  // namespace

std::optional<SunLocation> SunLocation::fromDictionary(const QVariant &stored) {
  if (stored.typeId() != QMetaType::QVariantMap) {
    return std::nullopt;
  }
  const QVariantMap map = stored.toMap();
  // All four keys must hold numbers. A missing key yields an invalid QVariant, and that rejects
  // the whole dictionary.
  for (const char *key : {kScreenNumberKey, kScreenPositionKey, kHorzKey, kVertKey}) {
    if (!isNumber(map.value(key))) {
      return std::nullopt;
    }
  }
  const double position = map.value(kScreenPositionKey).toDouble();
  const double screen = map.value(kScreenNumberKey).toDouble();
  SunLocation location;
  // A number too large for an int names no screen, just as a negative one does.
  location.screenNumber = std::isfinite(screen) && std::abs(screen) < 1e6 ? int(screen) : -1;
  // NaN or infinite positions fall back to 1.0. Otherwise 1.7 becomes 1.0 and -0.2 becomes 0.0.
  location.position = std::isfinite(position) ? std::clamp(position, 0.0, 1.0) : 1.0;
  location.horzOrientation = direction(map.value(kHorzKey).toDouble());
  location.vertOrientation = direction(map.value(kVertKey).toDouble());
  return location;
}

QVariantMap SunLocation::toDictionary() const {
  return {{kScreenNumberKey, screenNumber},
          {kScreenPositionKey, position},
          {kHorzKey, horzOrientation},
          {kVertKey, vertOrientation}};
}

namespace SunLauncherPlacement {

// Each screen adds its four corners and then its top, bottom, left and right edges, each with the
// direction from it into the screen. Only the first screen's areas are marked main. The first
// screen's top edge is recorded so it can be removed after the seams.
void determineAcceptableAreas(ValidAreas &areas, std::span<const ScreenFrame> screens) {
  areas.resetAreas();
  std::optional<ValidArea> topOfFirst;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    // Panels and docks take their edges away: the sun docks along what they leave free.
    const QRectF v = screens[i].visibleFrame.isEmpty() ? screens[i].frame : screens[i].visibleFrame;
    const bool main = i == 0;
    const double left = v.x(), right = v.x() + v.width();
    const double bottom = v.y(), top = v.y() + v.height();
    areas.areaFrom({left, bottom}, {left, bottom}, 1, 1, main);
    areas.areaFrom({left, top}, {left, top}, 1, -1, main);
    areas.areaFrom({right, bottom}, {right, bottom}, -1, 1, main);
    areas.areaFrom({right, top}, {right, top}, -1, -1, main);
    const ValidArea topEdge = areas.areaFrom({left, top}, {right, top}, 0, -1, main);
    if (main) {
      topOfFirst = topEdge;
    }
    areas.areaFrom({left, bottom}, {right, bottom}, 0, 1, main);
    areas.areaFrom({left, bottom}, {left, top}, 1, 0, main);
    areas.areaFrom({right, bottom}, {right, top}, -1, 0, main);
  }
  // Seams exist only between screens, so a single screen skips this step.
  if (screens.size() >= 2) {
    areas.removeSeams();
  }
  if (topOfFirst) {
    areas.removeAreasOn(*topOfFirst);
  }
}

std::optional<QPointF> findScreenLocation(const SunLocation &stored, std::span<const ScreenFrame> screens) {
  if (screens.empty()) {
    return std::nullopt;
  }
  // A negative or out-of-range index replaces the whole location with the default, so the
  // default's position and directions are used as well as its screen.
  const bool known = stored.screenNumber >= 0 && std::size_t(stored.screenNumber) < screens.size();
  const SunLocation location = known ? stored : SunLocation::determineGoodScreenLocation();
  const ScreenFrame &screen = screens[std::size_t(location.screenNumber)];
  const QRectF v = screen.visibleFrame.isEmpty() ? screen.frame : screen.visibleFrame;
  const double p = location.position;
  const int h = location.horzOrientation;
  const int vo = location.vertOrientation;
  double x = 0, y = 0;
  // Corners and top or bottom edges put x along the width and y on the bottom (vo 1) or the top
  // (vo -1). Left and right edges put x on a side and y along the height.
  if (vo != 0) {
    x = v.x() + p * v.width();
    y = vo == 1 ? v.y() : v.y() + v.height();
  } else {
    x = h == 1 ? v.x() : v.x() + v.width();
    y = v.y() + p * v.height();
  }
  // Example: the default location on a visible frame at (0,0) sized 1440×875 gives (1440,875),
  // which h = vo = -1 moves to (1420,855).
  return QPointF(x + kIntoScreen * h, y + kIntoScreen * vo);
}

std::optional<SunLocation> locationForSun(QPointF sunCentre, int xDir, int yDir,
                                          std::span<const ScreenFrame> screens) {
  // The centre lies on the edge; a point just inside tells which screen the sun belongs to.
  const int h = xDir;
  // The stored vertical orientation has the opposite sign to the launcher's yDir.
  const int v = -yDir;
  const QPointF inside(sunCentre.x() + h, sunCentre.y() + v);
  std::optional<std::size_t> index = ScreenHelper::screenContainingPoint(screens, inside);
  if (!index) {
    index = ScreenHelper::screenContainingPoint(screens, sunCentre);
  }
  if (!index) {
    return std::nullopt;
  }
  const ScreenFrame &screen = screens[*index];
  const QRectF vf = screen.visibleFrame.isEmpty() ? screen.frame : screen.visibleFrame;
  SunLocation location;
  location.screenNumber = int(*index);
  location.horzOrientation = h;
  location.vertOrientation = v;
  // Example: a centre x of 720 on a top edge whose frame starts at 0 and is 1440 wide gives 0.5. A
  // zero-sized frame gives a non-finite fraction, which is stored as 1.0.
  const double fraction = v != 0 ? (sunCentre.x() - vf.x()) / vf.width() : (sunCentre.y() - vf.y()) / vf.height();
  location.position = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 1.0;
  return location;
}

std::optional<ValidArea::Placement> sunPlaceForMouse(const ValidAreas &areas, QPointF point) {
  const ValidArea *area = areas.areaForPoint(point);
  if (area == nullptr) {
    return std::nullopt;
  }
  return area->placeFor(point);
}

QPointF screenLocationForProgress(QPointF anchor, int xOrientation, int yOrientation) {
  // Example: an anchor (1400,860) with orientations -1,-1 gives (1180,800). With orientations -1,0
  // (a right edge) the result is (anchor.x − 240, anchor.y).
  const double dx = yOrientation != 0 ? 220 : 240;
  const double dy = xOrientation != 0 ? 60 : 80;
  return QPointF(anchor.x() + xOrientation * dx, anchor.y() + yOrientation * dy);
}

QPointF statusBarAnchor(std::span<const ScreenFrame> screens) {
  if (screens.empty()) {
    return {};
  }
  // This uses the full frame, not the visible one. Adding the height to y gives the top in y-up
  // coordinates. Without screens the anchor is (0,0).
  const QRectF f = screens.front().frame;
  return QPointF(f.x() + f.width() * 0.75, f.y() + f.height());
}

}  // namespace SunLauncherPlacement
}  // namespace vesk
