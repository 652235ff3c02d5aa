#pragma once

#include <QString>
#include <QVariant>
#include <array>
#include <optional>
#include <vector>

namespace vesk::SunLauncherConfig {

// The 11 graphic elements of a pose, by position: 0 the body; 1, 3, 5 the rays at 22.5, 45 and
// 67.5 degrees; 2, 4, 6 the capture, history and more balls; 7, 8, 9, 10 the rays at 11.25,
// 33.75, 56.25 and 78.75 degrees (angles of the canonical quadrant).
inline constexpr int kElementCount = 11;
enum ElementIndex {
  kSunBody = 0, kSunRay22 = 1, kBall22 = 2, kSunRay45 = 3, kBall45 = 4, kSunRay67 = 5, kBall67 = 6,
  kSunRay11 = 7, kSunRay34 = 8, kSunRay56 = 9, kSunRay79 = 10,
};

// Special places in the state list.
inline constexpr std::size_t kCurrentState = 0;    // the resting pose
inline constexpr std::size_t kProgressState = 7;   // template of the upload-progress pose
inline constexpr std::size_t kDraggingState = 8;   // template of the dragging pose

// One graphic element's pose: distance from the sun's centre (points), size factor input, and
// transparency in percent (0 opaque, 100 invisible).
struct Element {
  QString name;
  float distance = 0;
  float scale = 0;
  float trans = 0;
};

// A drawing adjustment of one graphic ("sunBody", "ball22", "ball45", "ball67"), points before
// scaling.
struct GraphicsOffset {
  QString name;
  float adjX = 0;
  float adjY = 0;
};

// One pose of the sun tied to a hot spot: it applies at the launcher's click count `afterClicks`,
// weighted by how close the pointer is to the hot spot (mouseX, mouseY from the sun's centre in the
// canonical orientation; mouseRadius its reach).
struct State {
  QString stateName = QStringLiteral("unnamed");
  int afterClicks = 0;
  float mouseRadius = 0;
  float mouseX = 0;
  float mouseY = 0;
  float anyParam = 0;
  std::array<Element, kElementCount> elements = defaultElements();

  static std::array<Element, kElementCount> defaultElements();
  // A state from its dictionary. Values that are not numbers are left at their defaults; a list of
  // fewer than 11 elements is completed with invisible elements (the in-between rays of a 7-element
  // list), and elements past the 11th are not read.
  static State fromDictionary(const QVariantMap &dictionary);
};

// The launcher configuration: the states in file order and the graphics offsets.
struct Configuration {
  std::vector<State> states;
  std::vector<GraphicsOffset> graphicsOffsets;

  // From the property list's root; an empty configuration (nothing is drawn) for anything else.
  static Configuration fromPropertyList(const QVariant &root);
  // From the resource ":/launcher/SunLauncher.plist" (or another file); empty when unreadable.
  static Configuration load(const QString &path = QStringLiteral(":/launcher/SunLauncher.plist"));

  const State *currentState() const { return states.empty() ? nullptr : &states.front(); }
  GraphicsOffset offsetNamed(const QString &name) const;
};

}  // namespace vesk::SunLauncherConfig
