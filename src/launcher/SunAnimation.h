#pragma once

#include <QPointF>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "launcher/SunLauncherConfig.h"

namespace vesk {

// The geometry of the sun's states: angles of the canonical quadrant turned into the orientation
// of the edge or corner where the sun is docked, hot spots and weights. Points are in the sun
// view's mirrored space (origin at the view's top-right corner, x to the left, y down).
namespace SunGeometry {

// An angle a (degrees, 0..90 of the canonical quadrant) turned for the docking directions.
double getAngle(double a, int xDir, int yDir);
// The hot spot of a state for a sun whose centre is `origin`.
QPointF circleCenterForState(const SunLauncherConfig::State &state, QPointF origin, int xDir, int yDir);
// How strongly a pointer at `mouse` pulls towards a hot spot of reach `radius`: positive exactly
// when it is closer than three radii, 0 beyond (and for a radius that is not positive).
double calculateWeight(QPointF center, double radius, QPointF mouse);

}  // namespace SunGeometry

// Per frame, what the sun shows: the states that apply and their weights, the blended target pose
// and the drawn pose that eases towards it. No display needed; the random source is injectable so
// the progress sweep and the dragging jitter can be pinned in tests. GUI thread.
class SunAnimation {
 public:
  enum Value { kDistance = 0, kScale = 1, kTrans = 2 };
  using Pose = std::array<std::array<float, 3>, SunLauncherConfig::kElementCount>;
  // A random integer in 0..bound-1.
  using Random = std::function<int(int bound)>;

  // What the launcher tells the view each frame.
  struct Launcher {
    const std::vector<SunLauncherConfig::State> *states = nullptr;
    int clicks = 0;
    QPointF origin;   // the sun's centre, mirrored space
    int xDir = 0;
    int yDir = 0;
  };

  // One ray of the dragging pose.
  struct MovingRay {
    double angleDegrees = 0;
    int element = 0;
    float distance = 0;
    float scale = 0;
    float trans = 0;
  };

  explicit SunAnimation(Random random = {});

  // Finds the states that apply for a pointer at `mouse` and their weights (progress and the
  // resting state included). Answers true when the pointer has rested on the closed sun long
  // enough to open it.
  bool determineCurrentStates(const Launcher &launcher, QPointF mouse, double hoverCountThreshold);
  // The dragging pose: a copy of the dragging template as the only state.
  void useDraggingState(const Launcher &launcher);
  // Blends the active states into the target pose and moves the drawn pose 30 % of the way to it
  // (the whole way on the first frame).
  void getElementValues();

  // The state whose hot spot pulls hardest at `point` among those of the click count; none when no
  // state pulls.
  static std::optional<std::size_t> findStateAtPoint(const Launcher &launcher, QPointF point);

  // The 16 rays of the dragging pose, fanned towards the edge the sun would dock at (`weight` of
  // the would-be dock and its directions).
  std::vector<MovingRay> movingRays(double weight, int xDir, int yDir);

  void setProgress(int percent) { mProgress = percent; }
  int progress() const { return mProgress; }
  bool hasActiveStates() const { return !mActiveStates.empty(); }
  const std::vector<SunLauncherConfig::State> &activeStates() const { return mActiveStates; }
  const std::vector<double> &activeStateWeights() const { return mActiveStateWeights; }
  const Pose &targetPose() const { return mLatestCalcState; }
  const Pose &drawnPose() const { return mDrawElemState; }
  float totalChange() const { return mTotalChange; }

 private:
  Random mRandom;
  std::vector<SunLauncherConfig::State> mActiveStates;
  std::vector<double> mActiveStateWeights;
  Pose mLatestCalcState{};
  Pose mDrawElemState{};
  bool mFirstFrame = true;
  float mTotalChange = 0;
  int mHoverCount = 0;
  int mProgress = 0;
};

}  // namespace vesk
