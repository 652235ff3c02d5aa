/*
 * Decides each frame what the sun shows. SunGeometry turns each state's hot spot into the docking
 * orientation and measures how hard the pointer pulls on it. determineCurrentStates keeps the
 * pulling states of the current click count with normalised weights, counts hover frames towards
 * opening, and swaps in the progress sweep or a fallback state, while useDraggingState puts the
 * dragging template in their place. getElementValues then blends the active states into the target
 * pose and eases the drawn pose, which movingRays reads, so it should follow getElementValues.
 */
#include "launcher/SunAnimation.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk {

using SunLauncherConfig::State;

namespace SunGeometry {

double getAngle(double a, int xDir, int yDir) {
  if (xDir == 0) {
    // Top or bottom edge: the angle is doubled and mirrored about 180, e.g. a 30 gives 120 with
    // yDir -1 and 240 with yDir 1.
    return yDir < 0 ? 180 - 2 * a : 180 + 2 * a;
  }
  if (yDir == 0) {
    const double angle = xDir < 1 ? 90 + 2 * a : 90 - 2 * a;
    // Left or right edge: a 60 with xDir 1 gives 90 - 120 = -30, wrapped to 330 so the result
    // stays in 0..360.
    return angle < 0 ? angle + 360 : angle;
  }
  if (xDir < 0) {
    return yDir < 0 ? a + 90 : a + 180;
  }
  return yDir < 0 ? 90 - a : 360 - a;
}

QPointF circleCenterForState(const State &state, QPointF origin, int xDir, int yDir) {
  // The distance uses the hot spot truncated towards zero, e.g. (30.7, 40.2) becomes (30, 40) and
  // r is 50; the angle below uses the untruncated values.
  const double mx = std::trunc(state.mouseX);
  const double my = std::trunc(state.mouseY);
  const double r = std::sqrt(mx * mx + my * my);
  // The full-circle arctangent: a hot spot straight along y (mouseX 0) lies at 90 degrees, and
  // one with a negative mouseX keeps its side.
  const double a = std::atan2(double(state.mouseY), double(state.mouseX)) * 180 / std::numbers::pi;
  const double b = getAngle(a, xDir, yDir) * std::numbers::pi / 180;
  return QPointF(origin.x() - r * std::cos(b), origin.y() - r * std::sin(b));
}

double calculateWeight(QPointF center, double radius, QPointF mouse) {
  // A negated comparison, so zero, negative and NaN radii all give no pull.
  if (!(radius > 0)) {
    return 0;
  }
  const double dx = std::trunc(center.x() - mouse.x());
  const double dy = std::trunc(center.y() - mouse.y());
  const double d = std::sqrt(dx * dx + dy * dy);
  if (d >= 3 * radius) {
    return 0;   // the logarithm's argument would reach 1 and below
  }
  // Worked: radius 100 gives ln 2.5 ≈ 0.92 at d 0, ln 1.5 ≈ 0.41 at d 200, falling to 0 near d
  // 300; dividing by radius/100 makes small hot spots pull harder, radius 50 at d 0 giving ≈ 1.83.
  return std::log(1.5 + (radius - d / 2) / radius) / (radius / 100);
}

}  // namespace SunGeometry

SunAnimation::SunAnimation(Random random) : mRandom(std::move(random)) {
  if (!mRandom) {
    mRandom = [](int bound) { return bound > 0 ? int(QRandomGenerator::global()->bounded(bound)) : 0; };
  }
}

bool SunAnimation::determineCurrentStates(const Launcher &launcher, QPointF mouse, double hoverCountThreshold) {
  mActiveStates.clear();
  mActiveStateWeights.clear();
  if (launcher.states == nullptr) {
    return false;
  }
  const std::vector<State> &states = *launcher.states;
  double total = 0;
  for (const State &state : states) {
    if (state.afterClicks != launcher.clicks) {
      continue;
    }
    const QPointF centre = SunGeometry::circleCenterForState(state, launcher.origin, launcher.xDir, launcher.yDir);
    const double weight = SunGeometry::calculateWeight(centre, state.mouseRadius, mouse);
    if (weight > 0) {
      mActiveStates.push_back(state);
      mActiveStateWeights.push_back(weight);
      total += weight;
    }
  }
  // Shares summing to 1; total is positive here since only positive weights were kept.
  for (double &weight : mActiveStateWeights) {
    weight /= total;
  }

  bool open = false;
  // Opening needs exactly two pulling states, no clicks, and the second in list order holding over
  // 82 % of the pull on consecutive calls: a threshold of 1.5 means more than 90 calls, and any
  // other frame restarts the count.
  if (mActiveStates.size() == 2 && launcher.clicks == 0 && mActiveStateWeights[1] > 0.82) {
    ++mHoverCount;
    if (mHoverCount > hoverCountThreshold * 60) {
      open = true;
      mHoverCount = 0;
    }
  } else {
    mHoverCount = 0;
  }

  const bool onlyResting = mActiveStates.empty() ||
                           (mActiveStates.size() == 1 && !states.empty() &&
                            mActiveStates.front().stateName == states.front().stateName);
  if (mProgress != 0 && onlyResting && states.size() > SunLauncherConfig::kProgressState) {
    // The rays sweep: each ray's transparency follows the progress, with fresh jitter every frame.
    static constexpr int kRaysInAngularOrder[7] = {SunLauncherConfig::kSunRay11, SunLauncherConfig::kSunRay22,
                                                   SunLauncherConfig::kSunRay34, SunLauncherConfig::kSunRay45,
                                                   SunLauncherConfig::kSunRay56, SunLauncherConfig::kSunRay67,
                                                   SunLauncherConfig::kSunRay79};
    State progress = states[SunLauncherConfig::kProgressState];
    for (int i = 0; i < 7; ++i) {
      // Worked for mProgress 50 (about 3 after division): ray 0 gets -40 clamped to 0, ray 3 gets
      // 50, ray 6 gets 140 clamped to 100; up to 49 of jitter is then added and capped at 100.
      const double base = std::clamp((i - mProgress / 16.67) * 30 + 50, 0.0, 100.0);
      progress.elements[std::size_t(kRaysInAngularOrder[i])].trans = float(std::min(100.0, base + mRandom(50)));
    }
    mActiveStates = {progress};
    mActiveStateWeights = {1.0};
  }
  if (mActiveStates.empty() && !states.empty()) {
    // The pointer is far from every state of this click: the first one of the click stands (the
    // open sun after a screen reader's press, wherever the pointer rests), else the resting sun.
    const auto ofClick = std::find_if(states.begin(), states.end(), [&](const State &state) {
      return state.afterClicks == launcher.clicks;
    });
    mActiveStates = {ofClick != states.end() ? *ofClick : states.front()};
    mActiveStateWeights = {1.0};
  }
  return open;
}

void SunAnimation::useDraggingState(const Launcher &launcher) {
  mActiveStates.clear();
  mActiveStateWeights.clear();
  if (launcher.states == nullptr || launcher.states->empty()) {
    return;
  }
  const std::vector<State> &states = *launcher.states;
  mActiveStates = {states.size() > SunLauncherConfig::kDraggingState ? states[SunLauncherConfig::kDraggingState]
                                                                      : states.front()};
  mActiveStateWeights = {1.0};
}

void SunAnimation::getElementValues() {
  Pose target{};
  for (std::size_t s = 0; s < mActiveStates.size(); ++s) {
    const double weight = mActiveStateWeights[s];
    for (std::size_t e = 0; e < target.size(); ++e) {
      const auto &element = mActiveStates[s].elements[e];
      target[e][kDistance] += float(element.distance * weight);
      target[e][kScale] += float(element.scale * weight);
      target[e][kTrans] += float(element.trans * weight);
    }
  }
  mLatestCalcState = target;
  // The first frame jumps straight to the target rather than easing in from the zero-initialised
  // drawn pose.
  if (mFirstFrame) {
    mDrawElemState = target;
    mFirstFrame = false;
    mTotalChange = 0;
    return;
  }
  float change = 0;
  for (std::size_t e = 0; e < target.size(); ++e) {
    for (std::size_t v = 0; v < 3; ++v) {
      // Each frame closes 30 % of the remaining gap: drawn 0 towards 100 goes 30, 51, 65.7 and on.
      const float step = 0.3f * (target[e][v] - mDrawElemState[e][v]);
      mDrawElemState[e][v] += step;
      // Steps are truncated before they count, so totalChange reaches 0 once every step is under
      // one unit, even while the drawn pose still creeps.
      change += std::abs(std::trunc(step));
    }
  }
  mTotalChange = change;
}

std::optional<std::size_t> SunAnimation::findStateAtPoint(const Launcher &launcher, QPointF point) {
  if (launcher.states == nullptr) {
    return std::nullopt;
  }
  std::optional<std::size_t> best;
  double bestWeight = 0;
  for (std::size_t i = 0; i < launcher.states->size(); ++i) {
    const State &state = (*launcher.states)[i];
    if (state.afterClicks != launcher.clicks) {
      continue;
    }
    const QPointF centre = SunGeometry::circleCenterForState(state, launcher.origin, launcher.xDir, launcher.yDir);
    const double weight = SunGeometry::calculateWeight(centre, state.mouseRadius, point);
    if (weight > bestWeight) {
      bestWeight = weight;
      best = i;
    }
  }
  return best;
}

std::vector<SunAnimation::MovingRay> SunAnimation::movingRays(double weight, int xDir, int yDir) {
  // The direction of a 45-degree hot spot for this dock, turned by 180: xDir 0, yDir -1 gives 90 +
  // 180 = 270.
  double g = SunGeometry::getAngle(45, xDir, yDir) + 180;
  if (g > 360) {
    g -= 360;
  }
  std::vector<MovingRay> rays;
  rays.reserve(16);
  for (int i = 0; i < 16; ++i) {
    const double angle = i * 22.5;
    // Angular gap folded into 0..180: g 270 and a ray at 0 give 270, folded to 90.
    double d = std::fmod(std::abs(g - angle), 360.0);
    if (d > 180) {
      d = 360 - d;
    }
    // Worked: weight 100 with a gap of 22.5 gives strength 77, drawn with kSunRay22; a gap of 90
    // gives 10, not over 10, so kSunRay11.
    const int strength = int(std::max(0.0, weight - d));
    MovingRay ray;
    ray.angleDegrees = angle;
    ray.element = strength > 50   ? SunLauncherConfig::kSunRay22
                  : strength > 25 ? SunLauncherConfig::kSunRay45
                  : strength > 10 ? SunLauncherConfig::kSunRay67
                                  : SunLauncherConfig::kSunRay11;
    const auto &pose = mDrawElemState[std::size_t(ray.element)];
    ray.distance = pose[kDistance];
    ray.scale = pose[kScale];
    ray.trans = pose[kTrans];
    // A restless shimmer while the sun is carried.
    const int j = mRandom(20);
    // One jitter size j of 0..19 per ray, applied to scale, transparency and distance, to the last
    // two, or to distance alone, which takes a third of it.
    switch (mRandom(3)) {
      case 0:
        ray.scale -= float(j);
        ray.trans -= float(j);
        ray.distance -= float(j) / 3;
        break;
      case 1:
        ray.trans -= float(j);
        ray.distance -= float(j) / 3;
        break;
      default:
        ray.distance -= float(j) / 3;
        break;
    }
    rays.push_back(ray);
  }
  return rays;
}

}  // namespace vesk
