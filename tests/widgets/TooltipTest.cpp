/*
 * Exercises tooltip geometry, the delay state machine and the tooltip manager. The geometry tests
 * cover the anchor point derived from direction and displacement, hit tests, and the rejection of
 * NaN, infinite or negative hot areas. The machine tests feed it scripted polls through `run`,
 * which echoes Show and Hide back as the visibility flag the next step receives. The manager tests
 * drive a real `TooltipManager` whose pointer and clock lambdas read the fixture's `pointer` and
 * `now`, so each `pollAt` sets both before calling `poll`.
 */
#include "widgets/BorderlessWindow.h"
#include "widgets/Tooltip.h"
#include "widgets/TooltipDelayMachine.h"
#include "widgets/TooltipManager.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace vesk {
namespace {

using Action = TooltipDelayMachine::Action;

// The anchor's offset from the hot point is radius plus displacement, 10 + 5 = 15. On a diagonal
// each axis gets 15 × 0.70710677 ≈ 10.607, so the expected anchor is about (110.607, 210.607).
TEST(Tooltip, AnchorFollowsDirectionAndDisplacement) {
  Tooltip circle = Tooltip::tooltip(QStringLiteral("Capture"), 100, 200, 10);
  circle.setTooltipDisplacement(5);
  circle.setXDir(1, 1);
  const double diagonal = 15 * 0.70710677;
  EXPECT_NEAR(circle.tooltipPoint().x(), 100 + diagonal, 1e-4);
  EXPECT_NEAR(circle.tooltipPoint().y(), 200 + diagonal, 1e-4);

  // A straight direction moves the full 15 on one axis, so y goes from 200 to 185 and x stays at
  // 100.
  circle.setXDir(0, -1);  // straight below: no diagonal shrink
  EXPECT_EQ(circle.tooltipPoint(), QPointF(100, 185));

  // The rectangle (10, 20, 41, 10) has its centre at (30.5, 25), and that centre is what the
  // anchor offsets below start from.
  Tooltip rect = Tooltip::tooltip(QStringLiteral("History"), QRectF(10, 20, 41, 10));
  EXPECT_EQ(rect.circleHotRadius(), 20);  // half the width, truncated
  rect.setXDir(1, 1);                     // rectangles keep full offsets on the diagonal
  // The expected offset of 20 on each axis equals the truncated half-width, since no displacement
  // was set on this tooltip.
  EXPECT_EQ(rect.tooltipPoint(), QPointF(30.5 + 20, 25 + 20));
  rect.setXDir(7, -3);                    // directions are -1, 0 or 1
  // (7, -3) behaves as (1, -1), giving the anchor (50.5, 5).
  EXPECT_EQ(rect.tooltipPoint(), QPointF(30.5 + 20, 25 - 20));
}

// Hot areas given as NaN, infinite or negative geometry hold no point and never overflow.
TEST(Tooltip, UnusableGeometryHasNoHotArea) {
  // The probe points include huge and NaN coordinates, so each broken tooltip must reject points
  // both near and far.
  const QPointF anywhere[] = {{0, 0}, {5, 5}, {-1e6, 3}, {1e300, -1e300}, {NAN, 0}};
  // Each entry is broken in one way: a NaN origin, an infinite width, a negative size, a NaN or
  // infinite circle centre, or a negative radius.
  const Tooltip broken[] = {
      Tooltip::tooltip(QString(), QRectF(NAN, 0, 20, 20)),
      Tooltip::tooltip(QString(), QRectF(0, 0, INFINITY, 20)),
      Tooltip::tooltip(QString(), QRectF(10, 10, -20, -20)),
      Tooltip(QPointF(NAN, 0), QString(), 10),
      Tooltip(QPointF(0, -INFINITY), QString(), 10),
      Tooltip::tooltip(QString(), 0, 0, -10),
  };
  // For each broken tooltip, no point may hit, the radius must stay non-negative and the anchor
  // must stay finite; the index is streamed so a failure names the entry.
  for (std::size_t i = 0; i < std::size(broken); ++i) {
    for (QPointF p : anywhere) EXPECT_FALSE(Tooltip::checkPoint(p, broken[i])) << i;
    EXPECT_GE(broken[i].circleHotRadius(), 0) << i;
    const QPointF anchor = broken[i].tooltipPoint();
    EXPECT_TRUE(std::isfinite(anchor.x()) && std::isfinite(anchor.y())) << i;
  }
  // A real hot area far from the pointer: no integer overflow in the distance.
  const Tooltip circle = Tooltip::tooltip(QString(), 0, 0, 10);
  // A distance built from 1e300 or -4e9 in integers would overflow; both points must still test as
  // outside.
  EXPECT_FALSE(Tooltip::checkPoint(QPointF(1e300, 1e300), circle));
  EXPECT_FALSE(Tooltip::checkPoint(QPointF(-4e9, 0), circle));
  // The move to a NaN point is ignored, so the hot point stays (0, 0), and (1, 1) still hits
  // because its distance of about 1.41 is under the radius of 10.
  Tooltip moved = circle;
  moved.moveToPoint(QPointF(NAN, 5));
  EXPECT_EQ(moved.circleHotPoint(), QPointF(0, 0));  // refused
  EXPECT_TRUE(Tooltip::checkPoint(QPointF(1, 1), moved));
  // With an INT_MAX displacement the anchor must land far below the hot point, so radius plus
  // displacement is summed without wrapping into a positive value.
  moved.setTooltipDisplacement(std::numeric_limits<int>::max());
  EXPECT_LT(moved.tooltipPoint().y(), -1e6);  // still far below the hot point: no wrap-around
}

TEST(Tooltip, HitTests) {
  const Tooltip circle = Tooltip::tooltip(QString(), 0, 0, 10);
  // Both (10, 0) and (6, 8) lie exactly 10 away, and the boundary counts as outside.
  EXPECT_FALSE(Tooltip::checkPoint(QPointF(10, 0), circle));   // exactly on the radius: outside
  EXPECT_FALSE(Tooltip::checkPoint(QPointF(6, 8), circle));
  EXPECT_TRUE(Tooltip::checkPoint(QPointF(9.9, 0), circle));   // truncated to 9
  // With coordinates truncated as the 9.9 case states, (-6, 7) gives 36 + 49 = 85 < 100, which is
  // inside. The exact values would give about 104.7 and fall outside.
  EXPECT_TRUE(Tooltip::checkPoint(QPointF(-6.5, 7.9), circle));
  const Tooltip rect = Tooltip::tooltip(QString(), QRectF(0, 0, 20, 10));
  EXPECT_TRUE(Tooltip::checkPoint(QPointF(0, 0), rect));
  // The right edge at x = 20 is excluded while the top-left corner (0, 0) is included.
  EXPECT_FALSE(Tooltip::checkPoint(QPointF(20, 5), rect));     // half-open
  Tooltip moved = rect;
  // `moveToPoint` centres the bounds on the point: a 20×10 rectangle around (100, 100) starts at
  // (90, 95).
  moved.moveToPoint(QPointF(100, 100));
  EXPECT_EQ(moved.bounds(), QRectF(90, 95, 20, 10));
}

// One scripted poll: its time in seconds, the index of the tooltip under the pointer (or none),
// whether the pointer is inside the watched window, and the action the machine must return.
struct Poll {
  double now;
  std::optional<int> current;
  bool inWindow;
  Action expected;
};

// Feeds polls to a machine, keeping the tooltip window's visibility as the manager would.
void run(bool hasDelay, const std::vector<Poll> &polls) {
  // `visible` starts false and follows each Show or Hide, so every step sees the window state that
  // the previous actions produced.
  TooltipDelayMachine machine;
  bool visible = false;
  for (std::size_t i = 0; i < polls.size(); ++i) {
    const Poll &p = polls[i];
    const Action a = machine.step({hasDelay, p.inWindow, p.current, visible, p.now});
    EXPECT_EQ(int(a), int(p.expected)) << "poll " << i << " at " << p.now;
    if (a == Action::Show) visible = true;
    if (a == Action::Hide) visible = false;
  }
}

// With no delay, the first poll over a tooltip only records it and the second shows it. Moving
// from 0.5 to outside the window at 0.6 forgets tooltip 1, so it again takes two polls (0.7, then
// 0.8) to show.
TEST(TooltipDelayMachine, WithoutDelayShowsOnSecondPollOverATooltip) {
  run(false, {{0.0, 0, true, Action::None},
              {0.1, 0, true, Action::Show},
              {0.2, 0, true, Action::None},
              {0.3, 1, true, Action::Show},    // another tooltip: shown again at once
              {0.4, std::nullopt, true, Action::Hide},
              {0.5, 1, true, Action::None},
              {0.6, std::nullopt, false, Action::None},  // outside the window: nothing current
              {0.7, 1, true, Action::None},
              {0.8, 1, true, Action::Show}});
}

TEST(TooltipDelayMachine, WithDelayWaitsForOneSecondOfRest) {
  std::vector<Poll> polls;
  // These are eleven polls at 0.0 to 1.0 s, all over tooltip 0, and none shows anything.
  for (int i = 0; i <= 10; ++i) polls.push_back({i * 0.1, 0, true, Action::None});
  polls.push_back({1.1, 0, true, Action::Show});   // the interval reached 1.0 at the poll before
  polls.push_back({1.2, 0, true, Action::Show});   // visible: redisplayed while the wait has run 1 s
  run(true, polls);
}

// Tooltip 0 is first shown after the full wait at 1.1 s. Leaving it hides it, and reaching tooltip
// 1 0.3 s later shows it on its second poll with no new wait.
TEST(TooltipDelayMachine, MovingOnAfterTheDelayShowsTheNextAtOnce) {
  std::vector<Poll> polls;
  for (int i = 0; i <= 11; ++i) polls.push_back({i * 0.1, 0, true, i == 11 ? Action::Show : Action::None});
  polls.push_back({1.2, std::nullopt, true, Action::Hide});  // off the tooltips
  polls.push_back({1.5, 1, true, Action::None});              // onto another within a second
  polls.push_back({1.6, 1, true, Action::Show});
  run(true, polls);
}

// The pointer is away from 1.2 to 2.6 s, longer than a second, so tooltip 1 needs the full pattern
// again: a first poll, ten more, and Show at 3.7 s.
TEST(TooltipDelayMachine, ASecondAwayStartsTheWaitOver) {
  std::vector<Poll> polls;
  for (int i = 0; i <= 11; ++i) polls.push_back({i * 0.1, 0, true, i == 11 ? Action::Show : Action::None});
  polls.push_back({1.2, std::nullopt, true, Action::Hide});
  polls.push_back({2.6, 1, true, Action::None});  // away 1.4 s: the wait is forgotten
  for (int i = 1; i <= 10; ++i) polls.push_back({2.6 + i * 0.1, 1, true, Action::None});
  polls.push_back({3.7, 1, true, Action::Show});
  run(true, polls);
}

// Leaving the window while the tooltip is visible must return Hide and clear both the wait start
// and the accumulated interval.
TEST(TooltipDelayMachine, LeavingTheWindowForgetsTheWait) {
  TooltipDelayMachine machine;
  // Two polls half a second apart over tooltip 0 start the wait.
  machine.step({true, true, 0, false, 0.0});
  machine.step({true, true, 0, false, 0.5});
  EXPECT_TRUE(machine.waitStart().has_value());
  EXPECT_EQ(int(machine.step({true, false, 0, true, 0.6})), int(Action::Hide));
  EXPECT_FALSE(machine.waitStart().has_value());
  EXPECT_EQ(machine.delayInterval(), 0);
}

// The manager over an injected pointer and clock.
class ManagerTest : public ::testing::Test {
 protected:
  // The lambdas capture `this`, so the manager reads the fixture's current `pointer` and `now` at
  // every poll. `mouseEntered` puts the pointer inside the window; the second test shows that
  // `mouseExited` stops tooltips.
  void SetUp() override {
    watched.resize(300, 200);
    manager = std::make_unique<TooltipManager>(
        &watched, [this] { return pointer; }, [this] { return now; });
    manager->mouseEntered();
  }

  void pollAt(double seconds, QPointF location, bool dragging = false) {
    now = seconds;
    pointer = {location, dragging};
    manager->poll();
  }

  QWidget watched;
  TooltipManager::PointerState pointer;
  double now = 0;
  std::unique_ptr<TooltipManager> manager;
};

TEST_F(ManagerTest, ShowsFirstAddedTooltipUnderPointer) {
  // Tags start at 100 and go up by one in the order tooltips are added.
  const unsigned first = manager->addTooltip(Tooltip::tooltip(QStringLiteral("First"), QRectF(0, 0, 50, 50)));
  // The circle at (20, 20) with radius 30 overlaps the rectangle, so some points lie under both.
  const unsigned second = manager->addTooltip(Tooltip::tooltip(QStringLiteral("Second"), 20, 20, 30));
  EXPECT_EQ(first, 100u);
  EXPECT_EQ(second, 101u);
  manager->enableTooltips(true);

  // (10, 10) lies in both hot areas. The first poll shows nothing, and the second shows the
  // first-added tooltip, tag 100.
  pollAt(0.0, {10, 10});
  EXPECT_FALSE(manager->isTooltipWindowVisible());
  pollAt(0.1, {10, 10});
  EXPECT_TRUE(manager->isTooltipWindowVisible());
  EXPECT_EQ(manager->currentTooltipTag(), 100u);
  EXPECT_EQ(manager->view().title(), QStringLiteral("First"));

  pollAt(0.2, {40, 40}, /*dragging=*/true);  // a left-button drag finds nothing
  EXPECT_FALSE(manager->isTooltipWindowVisible());
  EXPECT_EQ(manager->currentTooltipTag(), std::nullopt);

  // (-5, 20) is left of the rectangle but 25 from the circle's centre, under its radius of 30, so
  // only the circle is hit.
  pollAt(0.3, {-5, 20});  // in the circle only
  pollAt(0.4, {-5, 20});
  EXPECT_EQ(manager->currentTooltipTag(), 101u);
  EXPECT_TRUE(manager->isTooltipWindowVisible());
  // The window sits below the anchor (direction 0, -1): its top edge at the anchor.
  const QRectF frame = manager->tooltipWindow()->frame();
  const QPointF anchor = manager->tooltipWithTag(101)->tooltipPoint();
  // The edge at top() + height() and the horizontal centre must each match the anchor within one
  // pixel.
  EXPECT_NEAR(frame.top() + frame.height(), anchor.y(), 1.0);
  EXPECT_NEAR(frame.center().x(), anchor.x(), 1.0);

  // Switching tooltips off stops polling and hides a visible window.
  manager->enableTooltips(false);
  EXPECT_FALSE(manager->isPolling());
  EXPECT_FALSE(manager->isTooltipWindowVisible());
}

// Tooltips start switched off, so two polls over a hot area show nothing. After they are switched
// on, the pointer being outside still blocks them.
TEST_F(ManagerTest, NothingShowsUntilSwitchedOnOrWithPointerOutside) {
  manager->addTooltip(Tooltip::tooltip(QStringLiteral("Hot"), QRectF(0, 0, 50, 50)));
  pollAt(0.0, {10, 10});
  pollAt(0.1, {10, 10});
  EXPECT_FALSE(manager->isTooltipWindowVisible());
  manager->enableTooltips(true);
  manager->mouseExited();
  pollAt(0.2, {10, 10});
  pollAt(0.3, {10, 10});
  EXPECT_FALSE(manager->isTooltipWindowVisible());
}

TEST_F(ManagerTest, TagsDirectionsAndMoves) {
  // The manager's displacement is given to tooltips added afterwards, so tag 100 gets 4.
  manager->setTooltipDisplacement(4);
  const unsigned tag = manager->addTooltip(Tooltip::tooltip(QStringLiteral("A"), 50, 50, 10));
  EXPECT_EQ(manager->tooltipWithTag(int(tag))->tooltipDisplacement(), 4);
  // Tags outside 100 to 100 + count - 1 are ignored, so the x direction stays 0.
  manager->setXDir(1, 0, 99);   // below 100: no tooltip, nothing changes
  manager->setXDir(1, 0, 105);  // beyond the list
  EXPECT_EQ(manager->tooltipWithTag(int(tag))->xDir(), 0);
  manager->setXDir(1, 1, int(tag));
  EXPECT_EQ(manager->tooltipWithTag(int(tag))->xDir(), 1);
  const unsigned later = manager->addTooltip(Tooltip::tooltip(QStringLiteral("B"), 0, 0, 3));
  EXPECT_EQ(manager->tooltipWithTag(int(later))->yDir(), 1);  // the per-tooltip call set the default

  // `moveTooltip` places the circle's hot point. `windowDidMove` then shifts it by the delta,
  // (200, 120) + (10, -5) = (210, 115), and a NaN delta leaves it there.
  manager->moveTooltip(int(tag), 200, 120);
  EXPECT_EQ(manager->tooltipWithTag(int(tag))->circleHotPoint(), QPointF(200, 120));
  manager->windowDidMove(QPointF(10, -5));
  EXPECT_EQ(manager->tooltipWithTag(int(tag))->circleHotPoint(), QPointF(210, 115));
  manager->windowDidMove(QPointF(NAN, 3));  // a broken move is refused
  EXPECT_EQ(manager->tooltipWithTag(int(tag))->circleHotPoint(), QPointF(210, 115));
  EXPECT_EQ(manager->tooltipWithTag(99), nullptr);
}

TEST_F(ManagerTest, DelayedManagerWaitsOnTheInjectedClock) {
  // The manager on the injected clock follows the machine's delayed pattern: eleven polls from 0.0
  // to 1.0 s stay hidden, and the poll at 1.1 s shows the tooltip.
  manager->setDelay(true);
  manager->addTooltip(Tooltip::tooltip(QStringLiteral("Slow"), QRectF(0, 0, 50, 50)));
  manager->enableTooltips(true);
  for (int i = 0; i <= 10; ++i) {
    pollAt(i * 0.1, {5, 5});
    EXPECT_FALSE(manager->isTooltipWindowVisible()) << i;
  }
  pollAt(1.1, {5, 5});
  EXPECT_TRUE(manager->isTooltipWindowVisible());
}

TEST_F(ManagerTest, TooltipWindowIsANamedStatusLevelChild) {
  // The tooltip window exists from construction, with this object name, the Status level and the
  // watched widget as its parent.
  ASSERT_NE(manager->tooltipWindow(), nullptr);
  EXPECT_EQ(manager->tooltipWindow()->objectName(), QStringLiteral("TooltipView"));
  EXPECT_EQ(manager->tooltipWindow()->level(), BorderlessWindow::Level::Status);
  EXPECT_EQ(manager->tooltipWindow()->parentWidget(), &watched);
}

// The tooltip window is a child of the watched widget, so deleting that widget deletes the window
// too. The manager must then report a null window, and polling must show nothing.
TEST(TooltipManagerLifetime, WatchedWindowGoingFirstIsSafe) {
  auto watched = std::make_unique<QWidget>();
  TooltipManager manager(
      watched.get(), [] { return TooltipManager::PointerState{{5, 5}, false}; }, [] { return 0.0; });
  manager.addTooltip(Tooltip::tooltip(QStringLiteral("Gone"), QRectF(0, 0, 10, 10)));
  watched.reset();  // takes the tooltip window with it
  EXPECT_EQ(manager.tooltipWindow(), nullptr);
  manager.enableTooltips(true);
  manager.poll();
  EXPECT_FALSE(manager.isTooltipWindowVisible());
}

}  // namespace
}  // namespace vesk
