#include "FakeCompositor.h"
#include "platform/X11Access.h"
#include "platform/X11ScreenGrabber.h"
#include "support/CompositingManager.h"
#include "support/Wait.h"
#include "support/WindowPainter.h"
#include "widgets/ScreenClearance.h"

#include <QPoint>
#include <QProcessEnvironment>
#include <QWidget>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cctype>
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
// as the window has gone: wherever no compositing manager draws the screen, as the server keeps the
// contents of the windows beneath and puts them back itself (and paints the root's background).
struct Surroundings {
  const char *name;
  std::optional<QRect> otherWindow;   // a window of ours beneath, which repaints itself
  bool compositor;
  bool clearAtOnce;
  // Another program's window beneath instead (the server keeps its contents only beneath the
  // program's floating windows), and whether the hidden window floats.
  bool anotherProgram = false;
  bool leavingFloats = true;
};

void PrintTo(const Surroundings &around, std::ostream *out) { *out << around.name; }

class ScreenClearanceWindows : public ::testing::Test {
 protected:
  // `floating`: above the others, as the sun and the toasts, the windows a capture hides.
  static void showAt(QWidget &window, const QRect &frame, bool floating = false) {
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint |
                          (floating ? Qt::WindowStaysOnTopHint : Qt::WindowFlags()));
    window.setGeometry(frame);
    window.show();
    ASSERT_TRUE(test::waitUntilExposed(window));
  }
};

class ScreenClearanceX11 : public ScreenClearanceWindows,
                           public ::testing::WithParamInterface<Surroundings> {};

TEST_P(ScreenClearanceX11, WaitsForRepaintsOnlyWhereACompositorDraws) {
  const Surroundings &around = GetParam();
  ScreenClearance::install();
  std::optional<FakeCompositor> compositor;
  if (around.compositor) {
    ASSERT_TRUE(compositor.emplace().ok());
  }
  QWidget other;
  X11DisplayPtr otherProgram;
  if (around.otherWindow && around.anotherProgram) {
    otherProgram = *X11Access::openDisplay();
    Display *display = otherProgram.get();
    const QRect &at = *around.otherWindow;
    XMapWindow(display, XCreateSimpleWindow(display, DefaultRootWindow(display), at.x(), at.y(),
                                            unsigned(at.width()), unsigned(at.height()), 0, 0, 0));
    XSync(display, False);
  } else if (around.otherWindow) {
    showAt(other, *around.otherWindow);
  }
  ASSERT_FALSE(HasFatalFailure());
  QWidget leaving;
  showAt(leaving, kLeaving, around.leavingFloats);
  ASSERT_FALSE(HasFatalFailure());

  leaving.hide();
  QObject context;
  bool clear = false;
  ScreenClearance::whenClear(&context, [&] { clear = true; });
  EXPECT_EQ(clear, around.clearAtOnce) << around.name;
  EXPECT_TRUE(test::waitUntil([&] { return clear; })) << around.name;
}

// Whose window lies beneath the hidden one: another program's, which repaints what is uncovered
// only 200 ms later, or one of the program's own, which the toolkit repaints when it comes round
// to the exposure.
enum class Owner { AnotherProgram, ThisProgram };
void PrintTo(Owner owner, std::ostream *out) {
  *out << (owner == Owner::AnotherProgram ? "AnotherProgram" : "ThisProgram");
}

class ScreenClearanceBeneath : public ScreenClearanceWindows,
                               public ::testing::WithParamInterface<Owner> {};

// What a capture reads once the screen is clear is what the window beneath drew, pixel for pixel,
// never what the hidden window showed.
TEST_P(ScreenClearanceBeneath, WhatTheWindowBeneathDrewIsOnTheScreenOnceClear) {
  constexpr QRect kBeneath(50, 50, 400, 300);
  ScreenClearance::install();
  test::WindowPainter painter;
  QWidget ours;
  QImage drawn;
  if (GetParam() == Owner::AnotherProgram) {
    QString error;
    ASSERT_TRUE(
        painter.start(kBeneath, {.lateMs = 200}, QProcessEnvironment::systemEnvironment(), &error))
        << qPrintable(error);
    drawn = test::WindowPainter::picture(kBeneath.size(), 0)
                .copy(kLeaving.translated(-kBeneath.topLeft()));
  } else {
    ours.setStyleSheet("background: #20c040");
    showAt(ours, kBeneath);
    ASSERT_FALSE(HasFatalFailure());
    drawn = QImage(kLeaving.size(), QImage::Format_RGB32);
    drawn.fill(qRgb(0x20, 0xc0, 0x40));
  }
  QWidget leaving;
  leaving.setStyleSheet("background: #ff2080");
  showAt(leaving, kLeaving, true);
  ASSERT_FALSE(HasFatalFailure());
  const auto display = X11Access::display();
  ASSERT_TRUE(display);
  X11ScreenGrabber grabber(*display);
  const auto shown =
      test::steadyValue<QImage>([&] { return grabber.grab(kLeaving).value_or(QImage()); });
  ASSERT_TRUE(shown && shown->pixel(10, 10) == qRgb(0xff, 0x20, 0x80))
      << "the window to hide never showed";

  leaving.hide();
  QObject context;
  std::optional<QImage> captured;
  ScreenClearance::whenClear(&context,
                             [&] { captured = grabber.grab(kLeaving).value_or(QImage()); });
  ASSERT_TRUE(test::waitUntil([&] { return captured.has_value(); }));
  EXPECT_TRUE(*captured == drawn)
      << "the capture holds what the hidden window showed, not what lay beneath";
}

class ScreenClearanceFades : public ScreenClearanceWindows,
                             public ::testing::WithParamInterface<test::Compositor> {};

// Under a compositing manager that fades a window out where it stood as it unmaps, a window that
// steps aside for a capture leaves the screen as it was beneath, pixel for pixel, once clear; and
// comes back to its place when shown again.
TEST_P(ScreenClearanceFades, AWindowSteppingAsideLeavesNoFadeInTheCapture) {
  const auto display = X11Access::display();
  ASSERT_TRUE(display);
  test::paintDesktopTiles(*display);
  test::CompositingManager compositor;
  QString error;
  ASSERT_TRUE(compositor.start(GetParam(), QProcessEnvironment::systemEnvironment(), &error))
      << qPrintable(error);
  ScreenClearance::install();
  X11ScreenGrabber grabber(*display);
  const auto grab = [&] { return grabber.grab(kLeaving).value_or(QImage()); };
  const auto desktop = test::steadyValue<QImage>(grab);
  ASSERT_TRUE(desktop) << "the screen never settled";
  QWidget leaving;
  leaving.setStyleSheet("background: #ff2080");
  showAt(leaving, kLeaving);
  ASSERT_FALSE(HasFatalFailure());
  const auto shown = test::steadyValue<QImage>(grab);
  ASSERT_TRUE(shown && shown->pixel(10, 10) == qRgb(0xff, 0x20, 0x80)) << "the window never showed";

  ScreenClearance::stepAside(leaving, [&] { leaving.hide(); });
  QObject context;
  std::optional<QImage> captured;
  ScreenClearance::whenClear(&context, [&] { captured = grab(); });
  ASSERT_TRUE(test::waitUntil([&] { return captured.has_value(); }));
  EXPECT_FALSE(leaving.isVisible());
  EXPECT_TRUE(*captured == *desktop) << "the capture holds the window fading out";

  leaving.show();
  EXPECT_EQ(leaving.pos(), kLeaving.topLeft());
  EXPECT_TRUE(test::waitFor([&] { return grab().pixel(10, 10) == qRgb(0xff, 0x20, 0x80); }))
      << "the window did not come back to its place";
}

INSTANTIATE_TEST_SUITE_P(Managers, ScreenClearanceFades,
                         ::testing::Values(test::Compositor::XcompmgrFading,
                                           test::Compositor::XcompmgrFadingOpacity,
                                           test::Compositor::PicomFading),
                         [](const testing::TestParamInfo<test::Compositor> &info) {
                           return test::compositorName(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(Owners, ScreenClearanceBeneath,
                         ::testing::Values(Owner::AnotherProgram, Owner::ThisProgram),
                         [](const testing::TestParamInfo<Owner> &info) {
                           return std::string(info.param == Owner::AnotherProgram ? "AnotherProgram"
                                                                                  : "ThisProgram");
                         });

INSTANTIATE_TEST_SUITE_P(
    Beneath, ScreenClearanceX11,
    ::testing::Values(Surroundings{"the bare root window", std::nullopt, false, true},
                      Surroundings{"a window elsewhere", QRect(400, 300, 120, 80), false, true},
                      Surroundings{"a window of ours beneath", QRect(50, 50, 400, 300), false,
                                   true},
                      Surroundings{"a compositing manager", std::nullopt, true, false},
                      Surroundings{"another program's window beneath", QRect(50, 50, 400, 300),
                                   false, true, true},
                      Surroundings{"another program's window beneath a window not floating",
                                   QRect(50, 50, 400, 300), false, false, true, false}),
    [](const testing::TestParamInfo<Surroundings> &info) {
      std::string name;
      for (const char *c = info.param.name; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      }
      return name;
    });

}  // namespace
}  // namespace vesk
