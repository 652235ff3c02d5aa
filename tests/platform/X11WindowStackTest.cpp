// Which of the other programs' windows show beneath the program's followed windows, as the root's
// children map, move, restack and go: only those need their contents kept.
#include "platform/X11WindowStack.h"
#include "support/TableRows.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace vesk {
namespace {

// Stands for the root window and is passed as the last argument of reparented.
constexpr unsigned long kRoot = 0x100;
// Qt's connection makes the ids 0x0400'0000 to 0x041f'ffff.
constexpr std::uint32_t kOurBase = 0x0400'0000;
// Together with kOurBase this is given to the X11WindowStack constructor; ids inside the range,
// such as kSun and kToast, are the program's own.
constexpr std::uint32_t kOurMask = 0x001f'ffff;
constexpr unsigned long kSun = 0x0400'0010;
constexpr unsigned long kToast = 0x0400'0020;
// The frames' ids lie outside the program's range and outside the other programs' ids, so they
// count as someone else's windows.
constexpr unsigned long kSunFrame = 0x0060'0001;  // a window manager's
constexpr unsigned long kFrame = 0x0060'0002;
constexpr unsigned long kA = 0x0200'0001;  // other programs'
constexpr unsigned long kB = 0x0200'0002;
constexpr unsigned long kC = 0x0200'0003;

// The top-right 120 by 120 corner of kScreen, since 1800 + 120 = 1920.
const QRect kSunArea(1800, 0, 120, 120);
const QRect kScreen(0, 0, 1920, 1080);

// Each case starts from a fresh desktop(); `beneath` is the exact set beneathFollowed() must
// report afterwards.
struct Case {
  const char *name;
  std::function<void(X11WindowStack &)> play;  // after the sun shows on top of A below B below C
  std::set<unsigned long> beneath;
};

// A, B and C in that order from the bottom, then the sun on top.
X11WindowStack desktop(const QRect &a, const QRect &b, const QRect &c) {
  X11WindowStack stack(kOurBase, kOurMask);
  stack.reset({}, {});
  // Windows arrive as events would: created, then their kind, then mapped, bottom to top.
  for (const auto &[window, area] : {std::pair{kA, a}, std::pair{kB, b}, std::pair{kC, c}}) {
    stack.created(window, area);
    stack.kindKnown(window, X11WindowStack::Kind::Drawn);
    stack.mapped(window);
  }
  // The sun is followed before its window is created or mapped; nullopt means no announced area,
  // unlike the announcement cases further down.
  stack.follow(kSun, std::nullopt);
  stack.created(kSun, kSunArea);
  stack.mapped(kSun);
  return stack;
}

// beneathFollowed() gives no order, so the result is sorted into a std::set to be compared.
std::set<unsigned long> sorted(const std::unordered_set<unsigned long> &windows) {
  return {windows.begin(), windows.end()};
}

TEST(X11WindowStack, KeepsExactlyWhatShowsBeneathTheFollowedWindows) {
  const QRect small(100, 100, 300, 200);
  const std::vector<Case> cases = {
      {"screen-sized windows stacked: the top one only", [](X11WindowStack &) {}, {kC}},
      {"windows elsewhere", [&](X11WindowStack &s) { s.configured(kC, small, kB); }, {kB}},
      {"a window moved under the sun",
       [&](X11WindowStack &s) {
         // The third argument of configured is the sibling the window now sits above, with 0 for
         // the bottom. All three are moved off the sun first, then B comes back at x 1700..2000, y
         // 50..250, which overlaps the sun's 1800..1920 by 0..120.
         s.configured(kC, small, kB);
         s.configured(kB, small, kA);
         s.configured(kA, small, 0);
         s.configured(kB, QRect(1700, 50, 300, 200), kA);
       },
       {kB}},
      {"a window moved away from the sun",
       [&](X11WindowStack &s) {
         // C is moved onto the sun's corner and then back to `small`; the screen-sized B it
         // uncovers is what remains beneath.
         s.configured(kC, QRect(1700, 50, 300, 200), kB);
         s.configured(kC, small, kB);
       },
       {kB}},
      {"the sun hidden", [](X11WindowStack &s) { s.unmapped(kSun); }, {}},
      {"the sun no longer followed", [](X11WindowStack &s) { s.unfollow(kSun); }, {}},
      {"the top one covers part only: the one beneath shows too",
       [](X11WindowStack &s) { s.configured(kC, QRect(1800, 0, 60, 120), kB); },
       {kB, kC}},
      {"the top one raised above the sun",
       [](X11WindowStack &s) { s.configured(kC, kScreen, kSun); },
       {kB}},
      {"the sun lowered to the bottom", [](X11WindowStack &s) { s.circulated(kSun, false); }, {}},
      {"the top one unmapped", [](X11WindowStack &s) { s.unmapped(kC); }, {kB}},
      {"the top one gone", [](X11WindowStack &s) { s.destroyed(kC); }, {kB}},
      {"the top one takes input only",
       [](X11WindowStack &s) { s.kindKnown(kC, X11WindowStack::Kind::NoDrawing); },
       {kB}},
      {"the top one reparented into a frame that maps",
       [](X11WindowStack &s) {
         // The frame is stacked above C and takes C in, so the frame, now a mapped root child, is
         // what shows beneath the sun.
         s.created(kFrame, kScreen);
         s.configured(kFrame, kScreen, kC);
         s.reparented(kC, kFrame, QPoint(), kRoot);
         s.mapped(kFrame);
       },
       {kFrame}},
      {"the sun in a window manager's frame",
       [](X11WindowStack &s) {
         // The frame grows the sun's area by 4 on the left, right and bottom and by 20 on top,
         // matching the child offset (4, 20). The frame holding the sun is not reported; C still
         // is.
         s.created(kSunFrame, kSunArea.adjusted(-4, -20, 4, 4));
         s.reparented(kSun, kSunFrame, QPoint(4, 20), kRoot);
         s.mapped(kSunFrame);
       },
       {kC}},
      {"a toast not followed, over the others",
       [](X11WindowStack &s) {
         s.created(kToast, QRect(0, 0, 300, 100));
         s.mapped(kToast);
       },
       {kC}},
      {"the sun announced elsewhere before it maps",
       [](X11WindowStack &s) {
         // While the sun is unmapped, the announced 100 by 100 rectangle is what counts, and C at
         // 0..400 covers all of it, so B is hidden.
         s.unmapped(kSun);
         s.configured(kC, QRect(0, 0, 400, 400), kB);
         s.follow(kSun, QRect(0, 0, 100, 100));
       },
       {kC}},
      {"the announcement ends as the sun maps",
       [](X11WindowStack &s) {
         // Once the sun maps, its own area replaces the announcement; C has moved off that corner,
         // so the screen-sized B shows there.
         s.configured(kC, QRect(0, 0, 400, 400), kB);
         s.unmapped(kSun);
         s.follow(kSun, QRect(0, 0, 100, 100));
         s.mapped(kSun);
       },
       {kB}},
  };
  // Every row starts from A, B and C all screen-sized.
  test::forEachRow(cases, [](const Case &c) {
    X11WindowStack stack = desktop(kScreen, kScreen, kScreen);
    c.play(stack);
    EXPECT_EQ(sorted(stack.beneathFollowed()), c.beneath);
  });
}

// A at 0..500, B at 1000..1500 and C at 0..200 on top. The query at 150..250 is only partly
// covered by C, so A shows past 200; the result lists the top window first. Nothing of A, B or C
// reaches the sun's corner, and the sun itself, being the program's, is left out.
TEST(X11WindowStack, ShowingInLeavesOutTheProgramsOwnWindowsAndWhatIsCovered) {
  X11WindowStack stack =
      desktop(QRect(0, 0, 500, 500), QRect(1000, 0, 500, 500), QRect(0, 0, 200, 200));
  EXPECT_EQ(stack.showingIn(QRegion(0, 0, 100, 100)), std::vector<unsigned long>{kC});
  EXPECT_EQ(stack.showingIn(QRegion(150, 150, 100, 100)), (std::vector<unsigned long>{kC, kA}));
  EXPECT_EQ(stack.showingIn(QRegion(kSunArea)), std::vector<unsigned long>{});
}

}  // namespace
}  // namespace vesk
