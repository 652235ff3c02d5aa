#include "FakeCompositor.h"
#include "support/Wait.h"
#include "widgets/ScreenClearance.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace vesk {
namespace {

using test::FakeCompositor;

// The window the program hides for a capture (no window manager here: it leaves the screen as it
// hides).
constexpr QRect kLeaving(100, 100, 200, 150);

// What lay on the screen with the hidden window, and whether a capture may read the screen as soon
// as the window has gone: only where nothing but the root window lay beneath it (the server paints
// the root's background itself) and no compositing manager draws the screen.
struct Surroundings {
  const char *name;
  std::optional<QRect> otherWindow;   // another program's window, which repaints itself
  bool compositor;
  bool clearAtOnce;
};

void PrintTo(const Surroundings &around, std::ostream *out) { *out << around.name; }

class ScreenClearanceX11 : public ::testing::TestWithParam<Surroundings> {
 protected:
  static void showAt(QWidget &window, const QRect &frame) {
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(frame);
    window.show();
    ASSERT_TRUE(test::waitUntilExposed(window));
  }
};

TEST_P(ScreenClearanceX11, WaitsForRepaintsOnlyWhereAnotherWindowOrACompositorDraws) {
  const Surroundings &around = GetParam();
  ScreenClearance::install();
  std::optional<FakeCompositor> compositor;
  if (around.compositor) {
    ASSERT_TRUE(compositor.emplace().ok());
  }
  QWidget other;
  if (around.otherWindow) showAt(other, *around.otherWindow);
  ASSERT_FALSE(HasFatalFailure());
  QWidget leaving;
  showAt(leaving, kLeaving);
  ASSERT_FALSE(HasFatalFailure());

  leaving.hide();
  QObject context;
  bool clear = false;
  ScreenClearance::whenClear(&context, [&] { clear = true; });
  EXPECT_EQ(clear, around.clearAtOnce) << around.name;
  EXPECT_TRUE(test::waitUntil([&] { return clear; })) << around.name;
}

INSTANTIATE_TEST_SUITE_P(
    Beneath, ScreenClearanceX11,
    ::testing::Values(Surroundings{"the bare root window", std::nullopt, false, true},
                      Surroundings{"a window elsewhere", QRect(400, 300, 120, 80), false, true},
                      Surroundings{"a window beneath", QRect(50, 50, 400, 300), false, false},
                      Surroundings{"a compositing manager", std::nullopt, true, false}),
    [](const testing::TestParamInfo<Surroundings> &info) {
      std::string name;
      for (const char *c = info.param.name; *c != '\0'; ++c) {
        if (*c != ' ') name += *c;
      }
      return name;
    });

}  // namespace
}  // namespace vesk
