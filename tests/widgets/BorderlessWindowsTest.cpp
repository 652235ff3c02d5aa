/*
 * Tests for the borderless window classes, each of which takes and reports its frame in y-up
 * points, with y counted up from the primary screen's bottom, while its Qt geometry is top-down.
 * The tests compare the two through qtTop. Frames, points, arrow heights and distances that are
 * not finite, negative or far away must be refused or clamped to the SaneGeometry limits before
 * they reach the window system. Drags go through real QTest mouse events, and frame autosave goes
 * through UserDefaults inside a TempHome. ImageAnimator is one shared instance, so its fixture
 * installs and clears its callbacks and window around every test.
 */
#include "platform/ScreenGeometry.h"
#include "platform/UserDefaults.h"
#include "support/PixelSample.h"
#include "support/TableRows.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "widgets/BorderlessWindow.h"
#include "widgets/ImageAnimator.h"
#include "widgets/ImageAnimatorView.h"
#include "widgets/MAAttachedWindow.h"
#include "widgets/ResizeableBorderlessWindow.h"
#include "widgets/SaneGeometry.h"

#include <QTest>
#include <qpa/qwindowsysteminterface.h>
#include <gtest/gtest.h>

#include <cmath>

namespace vesk {
namespace {

using test::pixelNear;

// Qt's y of a y-up rectangle's top edge: y-up y counts up from the primary screen's bottom.
int qtTop(const QRectF &yUp) {
  // Flips a y-up frame into Qt's top-down y. For a primary screen 900 points high, the frame (100,
  // 200, 300, 150) has its top at y-up 350, so Qt's top is 900 - 200 - 150 = 550.
  return int(ScreenGeometry::primaryScreenHeight() - yUp.y() - yUp.height());
}

// The frame passed to the constructor and the frame read back are both y-up, while geometry() is
// Qt's. The title string becomes the object name.
TEST(BorderlessWindow, FrameIsInYUpCoordinatesAndTheTitleNamesIt) {
  BorderlessWindow window(QRectF(100, 200, 300, 150), QStringLiteral("ToastWindow"));
  EXPECT_EQ(window.objectName(), QStringLiteral("ToastWindow"));
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(window.geometry(), QRect(100, qtTop(QRectF(100, 200, 300, 150)), 300, 150));
  EXPECT_EQ(window.frame(), QRectF(100, 200, 300, 150));
  ResizeableBorderlessWindow resizeable;
  EXPECT_EQ(resizeable.objectName(), QStringLiteral("ResizeableBorderlessWindow"));
}

// One frame to try on a window that starts at a sane frame. A refused frame therefore shows as an
// unchanged geometry.
struct FrameCase {
  const char *name;
  QRectF given;
  QRect expected;  // Qt geometry; the window started at y-up (10, 20, 30, 40)
};

class UnusableFrames : public ::testing::TestWithParam<FrameCase> {};

// Broken frames never reach the window system as INT_MIN or negative sizes.
TEST_P(UnusableFrames, AreRefusedOrClamped) {
  // Each case gets a fresh window, so one case's clamping can't affect the next.
  const FrameCase &c = GetParam();
  BorderlessWindow window(QRectF(10, 20, 30, 40));
  window.setFrame(c.given);
  EXPECT_EQ(window.geometry(), c.expected) << c.name;
}

// The cases are built in a function because their expected Qt y values depend on the primary
// screen's height at run time.
std::vector<FrameCase> unusableFrames() {
  const double h = ScreenGeometry::primaryScreenHeight();
  // Qt's top of the starting y-up frame (10, 20, 30, 40): h - 20 - 40.
  const int start = int(h - 60);
  // Far-off coordinates clamp to plus or minus this value. For y = -1e12 the y-up y becomes -far,
  // so Qt's top is h - (-far) - 40 = h + far - 40, as in the last case.
  const int far = int(SaneGeometry::kMaxCoordinate);
  return {
      {"NaN x: refused", QRectF(NAN, 20, 30, 40), QRect(10, start, 30, 40)},
      {"infinite width: refused", QRectF(10, 20, INFINITY, 40), QRect(10, start, 30, 40)},
      {"NaN height: refused", QRectF(10, 20, 30, NAN), QRect(10, start, 30, 40)},
      {"negative width: none", QRectF(50, 20, -30, 40), QRect(50, start, 0, 40)},
      {"far left: clamped", QRectF(-1e12, 20, 30, 40), QRect(-far, start, 30, 40)},
      {"far below: clamped", QRectF(10, -1e12, 30, 40), QRect(10, int(h + far - 40), 30, 40)},
  };
}

INSTANTIATE_TEST_SUITE_P(Table, UnusableFrames, ::testing::ValuesIn(unusableFrames()));

// Opaque paints black. Transparent paints nothing, so rendering onto a red image leaves the red
// showing.
TEST(BorderlessWindow, OpaqueIsBlackTransparentIsClear) {
  BorderlessWindow window(QRectF(0, 0, 40, 30));
  window.makeTransparent(BorderlessWindow::Transparency::Opaque);
  EXPECT_TRUE(pixelNear(window.grab().toImage(), 20, 15, Qt::black));
  window.makeTransparent(BorderlessWindow::Transparency::Transparent);
  QImage clear(40, 30, QImage::Format_ARGB32_Premultiplied);
  clear.fill(Qt::red);
  window.render(&clear);
  EXPECT_TRUE(pixelNear(clear, 20, 15, Qt::red));  // nothing painted over what lies below
}

TEST(BorderlessWindow, LevelsKeepTheWindowFrameless) {
  BorderlessWindow window(QRectF(0, 0, 40, 30));
  // The Status level adds stays-on-top while keeping the frameless hint. Going back to Normal
  // removes stays-on-top again.
  window.setLevel(BorderlessWindow::Level::Status);
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
  window.setLevel(BorderlessWindow::Level::Normal);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
}

// The user's close (the window manager's, or Ctrl+W through performClose) runs the close handler
// and leaves the window to it; the program's own close, as a quit makes of every window, closes.
TEST(BorderlessWindow, TheUsersCloseRunsTheCloseHandlerAndAQuitStillCloses) {
  BorderlessWindow window(QRectF(0, 0, 40, 30));
  int handled = 0;
  window.setCloseHandler([&] { ++handled; });
  window.show();
  ASSERT_TRUE(test::waitUntilExposed(window));
  // Synchronous delivery runs the close event, and so the handler, before the next line checks the
  // counter.
  QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
      window.windowHandle());
  EXPECT_EQ(handled, 1);
  EXPECT_TRUE(window.isVisible());
  window.performClose();
  EXPECT_EQ(handled, 2);
  EXPECT_TRUE(window.isVisible());
  // A close through the window handle is the program's own close. It closes the window without
  // calling the handler, so the count stays at 2.
  EXPECT_TRUE(window.windowHandle()->close());
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(handled, 2);

  // Without a handler the user's close just closes.
  BorderlessWindow plain(QRectF(0, 0, 40, 30));
  // Both routes use the same window. Each row shows it again because the previous row closed it.
  test::forEachRow({true, false}, [&](const bool byWindowManager) {
    plain.show();
    ASSERT_TRUE(test::waitUntilExposed(plain));
    if (byWindowManager) {
      QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
          plain.windowHandle());
    } else {
      plain.performClose();
    }
    EXPECT_FALSE(plain.isVisible()) << byWindowManager;
  });
}

// The grow box drag through real mouse events: Qt positions become y-up points and back.
TEST(ResizeableBorderlessWindow, GrowBoxDragResizesKeepingTheTopEdge) {
  ResizeableBorderlessWindow window(QRectF(100, 100, 300, 200));
  window.setMinimumSize(200, 100);
  window.setResizable(BorderlessDragTracker::Resizable::Yes);
  window.show();
  // Qt coordinates inside the 300 x 200 window. The move by (20, 30) goes right and down, so in
  // y-up the width grows to 320, the height to 230, and y drops from 100 to 70, keeping the top at
  // 300.
  QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(295, 195));  // 5 from the corner
  QTest::mouseMove(&window, QPoint(315, 225));
  QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(315, 225));
  EXPECT_EQ(window.frame(), QRectF(100, 70, 320, 230));
}

TEST(ResizeableBorderlessWindow, FrameAutosaveNameKeepsTheFrameAfterADrag) {
  // TempHome keeps the saved frame out of the real user defaults.
  test::TempHome home;
  const QString name = QStringLiteral("GalleryTestWindow");
  {
    // The window lives in a scope of its own, so the second window can only find the frame through
    // what the background drag saved.
    ResizeableBorderlessWindow window(QRectF(100, 100, 300, 200));
    window.setFrameAutosaveName(name);  // nothing saved yet: the frame stays
    EXPECT_EQ(window.frame(), QRectF(100, 100, 300, 200));
    window.setMovableByWindowBackground(BorderlessDragTracker::Movable::Yes);
    window.show();
    // A background drag 20 points to the right. The saved frame is then x 120, with y unchanged.
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseMove(&window, QPoint(70, 50));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(70, 50));
  }
  ResizeableBorderlessWindow again(QRectF(0, 0, 50, 50));
  again.setFrameAutosaveName(name);
  EXPECT_EQ(again.frame(), QRectF(120, 100, 300, 200));
  // The key is the prefix plus the autosave name. It is removed so later tests find nothing under
  // it.
  UserDefaults::standard().removeObjectForKey(QStringLiteral("NSWindow Frame ") + name);
}

TEST(ResizeableBorderlessWindow, UnusableSavedFramesAreIgnored) {
  test::TempHome home;
  const QString name = QStringLiteral("DamagedFrameWindow");
  const QString key = QStringLiteral("NSWindow Frame ") + name;
  // In order: a NaN, an infinity, three fields, a negative width, and text that isn't a number.
  // Each must leave the constructor's frame in place.
  for (const char *saved : {"nan 10 200 100", "10 inf 200 100", "10 10 200", "10 10 -5 100", "a b c d"}) {
    UserDefaults::standard().setString(QString::fromLatin1(saved), key);
    ResizeableBorderlessWindow window(QRectF(40, 50, 300, 200));
    window.setFrameAutosaveName(name);
    EXPECT_EQ(window.frame(), QRectF(40, 50, 300, 200)) << saved;
  }
  UserDefaults::standard().removeObjectForKey(key);
}

TEST(ResizeableBorderlessWindow, BackgroundDragMovesOnlyWhenMovable) {
  ResizeableBorderlessWindow window(QRectF(100, 100, 300, 200));
  // A window isn't movable by its background by default, so the first drag leaves the frame as it
  // was.
  window.show();
  QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(50, 50));
  QTest::mouseMove(&window, QPoint(80, 40));
  QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(80, 40));
  EXPECT_EQ(window.frame(), QRectF(100, 100, 300, 200));
  window.setMovableByWindowBackground(BorderlessDragTracker::Movable::Yes);
  QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(50, 50));
  // Qt's y falls by 10, which is a rise of 10 in y-up.
  QTest::mouseMove(&window, QPoint(80, 40));
  QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(80, 40));
  EXPECT_EQ(window.frame(), QRectF(130, 110, 300, 200));  // right 30, up 10
}

TEST(MAAttachedWindow, PlacesItselfBelowThePointAndHoldsTheView) {
  auto *view = new QWidget;
  view->resize(100, 50);
  // A 100 x 50 view with a margin of 2 all round and a 16-point arrow gives a 104 x 70 frame.
  // Below the point (300, 400), centred: x = 300 - 52 = 248, and the top at 400 puts y at 400 - 70
  // = 330.
  MAAttachedWindow window(*view, QPointF(300, 400), nullptr, AttachedSide::Below, 0);
  EXPECT_EQ(window.objectName(), QStringLiteral("MAAttachedWindow"));
  EXPECT_EQ(window.frame(), QRectF(248, 330, 104, 70));
  // viewFrame is y-up from the window's bottom-left, so the margin puts it at (2, 2). The Qt y of
  // 18 is the arrow's 16 plus the margin.
  EXPECT_EQ(window.viewFrame(), QRectF(2, 2, 100, 50));
  EXPECT_EQ(view->parentWidget(), &window);
  EXPECT_EQ(view->geometry(), QRect(2, 18, 100, 50));  // the arrow's room is at the top
  // To the right, the arrow takes width instead: 100 + 4 + 16 = 120 wide and 54 high. It is
  // centred on y 400 (400 - 27 = 373), with the view moved right by 18.
  window.setPoint(QPointF(300, 400), AttachedSide::Right);
  EXPECT_EQ(window.frame(), QRectF(300, 373, 120, 54));
  EXPECT_EQ(view->geometry(), QRect(18, 2, 100, 50));
}

TEST(MAAttachedWindow, PointIsTakenInTheParentWindowsCoordinates) {
  // The point (200, 150) inside a parent at (100, 100) becomes (300, 250). Above with distance 4,
  // the bottom edge sits at 254.
  BorderlessWindow parent(QRectF(100, 100, 400, 300));
  auto *view = new QWidget;
  view->resize(100, 50);
  MAAttachedWindow window(*view, QPointF(200, 150), &parent, AttachedSide::Above, 4);
  EXPECT_EQ(window.frame(), QRectF(248, 254, 104, 70));  // (300, 250) + 4 above
}

TEST(MAAttachedWindow, FollowsTheViewsSize) {
  auto *view = new QWidget;
  view->resize(100, 50);
  MAAttachedWindow window(*view, QPointF(300, 400), nullptr, AttachedSide::Below, 0);
  window.show();
  // The frame follows the view's new size while shown: 64 x 60, centred at 300 - 32 = 268, with
  // its top still at 400 (400 - 60 = 340).
  view->resize(60, 40);
  EXPECT_EQ(window.frame(), QRectF(268, 340, 64, 60));
}

TEST(MAAttachedWindow, SettersLimitTheirValues) {
  auto *view = new QWidget;
  view->resize(10, 10);
  MAAttachedWindow window(*view, QPointF(300, 400), nullptr, AttachedSide::Below, 0);
  // The border width is limited by the view margin, which here is 2.
  window.setBorderWidth(5);
  EXPECT_EQ(window.borderWidth(), 2);  // at most the margin
  window.setCornerRadius(8);
  EXPECT_EQ(window.cornerRadius(), 0);  // (10 + 4 - 20) / 2 < 0: clamped
  EXPECT_EQ(window.arrowBaseWidth(), 14);
  // A negative margin becomes 0, and the frame must still be non-empty and finite.
  window.setViewMargin(-4);
  EXPECT_EQ(window.viewMargin(), 0);
  EXPECT_FALSE(window.frame().isEmpty());
  EXPECT_TRUE(std::isfinite(window.frame().width()));
}

// Arrow height, point and distance that are not finite or negative: the panel stays where a sane
// value puts it, never at INT_MIN.
TEST(MAAttachedWindow, UnusableArrowPointAndDistanceAreRefusedOrClamped) {
  auto *view = new QWidget;
  view->resize(100, 50);
  MAAttachedWindow window(*view, QPointF(300, 400), nullptr, AttachedSide::Below, 0);
  const QRectF placed = window.frame();  // (248, 330, 104, 70): 16 of it the arrow
  // A NaN or infinite point is ignored and the panel stays where the last sane point put it.
  window.setPoint(QPointF(NAN, 400), AttachedSide::Below);
  EXPECT_EQ(window.frame(), placed);
  window.setPoint(QPointF(300, INFINITY), AttachedSide::Below);
  EXPECT_EQ(window.frame(), placed);
  // A NaN arrow height counts as no arrow. The frame loses the arrow's 16 points of height and its
  // bottom rises to 400 - 54 = 346.
  window.setArrowHeight(NAN);
  EXPECT_EQ(window.frame(), QRectF(248, 346, 104, 54));  // no room for an arrow
  window.setArrowHeight(16);
  // A negative arrow height gives the same result as a NaN one. The 16 set just before shows this
  // isn't left over from the NaN.
  window.setArrowHeight(-40);
  EXPECT_EQ(window.frame(), QRectF(248, 346, 104, 54));
  // A huge arrow height is clamped, so neither the height nor the Qt y can overflow.
  window.setArrowHeight(1e300);
  EXPECT_TRUE(window.geometry().y() > -int(SaneGeometry::kMaxCoordinate) - 1);
  EXPECT_LE(window.frame().height(), SaneGeometry::kMaxLength);

  for (const double distance : {-25.0, double(NAN), -double(INFINITY)}) {
    auto *other = new QWidget;
    other->resize(100, 50);
    MAAttachedWindow near(*other, QPointF(300, 400), nullptr, AttachedSide::Below, distance);
    EXPECT_EQ(near.frame(), placed) << distance;  // as with distance 0
  }
  auto *lost = new QWidget;
  lost->resize(100, 50);
  // Unusable point components count as zero. The panel is centred below the origin: x -52, y -70.
  MAAttachedWindow nowhere(*lost, QPointF(NAN, -INFINITY), nullptr, AttachedSide::Below, 0);
  EXPECT_EQ(nowhere.frame(), QRectF(-52, -70, 104, 70));  // pointing at the origin
}

TEST(MAAttachedWindowRender, TranslucentDarkPanelWhiteBorderAndArrow) {
  auto *view = new QWidget;
  view->resize(100, 50);
  MAAttachedWindow window(*view, QPointF(300, 400), nullptr, AttachedSide::Below, 0);
  // Qt's image is top-down, so the arrow occupies rows 0 to 15 and the panel lies below them.
  const QImage shot = window.grab().toImage();
  ASSERT_EQ(shot.size(), QSize(104, 70));
  const QColor panel = QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.75f);
  EXPECT_TRUE(pixelNear(shot, 52, 44, panel, 4));       // the panel behind the view
  EXPECT_TRUE(pixelNear(shot, 52, 12, panel, 4));       // inside the arrow
  EXPECT_TRUE(pixelNear(shot, 1, 44, Qt::white, 30));   // border on the left edge
  // Near the top-left corner, beside the arrow's triangle, nothing is painted.
  EXPECT_EQ(shot.pixelColor(5, 5).alpha(), 0);          // beside the arrow: clear
  window.setHasArrow(false);
  // Without an arrow, the same spot inside the old arrow becomes clear.
  EXPECT_EQ(window.grab().toImage().pixelColor(52, 12).alpha(), 0);
}

// The animator is shared by every test. SetUp gives it a red picture, a shown real window and
// counting callbacks, and TearDown removes them and calls done so no state carries into the next
// test.
class ImageAnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QImage picture(20, 20, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    animator().setImage(picture);
    real.setGeometry(100, 100, 50, 50);
    real.show();
    animator().setAnimatedWindow(&real);
    animator().setStartingTarget([this] { ++starts; });
    animator().setFinishedTarget([this] { ++finishes; });
  }
  void TearDown() override {
    animator().setStartingTarget({});
    animator().setFinishedTarget({});
    animator().setAnimatedWindow(nullptr);
    animator().done();
  }
  static ImageAnimator &animator() { return ImageAnimator::sharedAnimator(); }

  QWidget real;
  int starts = 0;
  int finishes = 0;
};

TEST_F(ImageAnimatorTest, StepsMoveTheOverlayBetweenTheRects) {
  // setAnimation places the overlay but doesn't show it. The first progress step shows it, hides
  // the real window and calls the starting target once.
  animator().setAnimation({QRectF(0, 0, 10, 10), QRectF(100, 200, 110, 210), {}});
  ASSERT_NE(animator().overlayWindow(), nullptr);
  EXPECT_FALSE(animator().overlayWindow()->isVisible());  // placed, not shown
  EXPECT_TRUE(real.isVisible());
  EXPECT_EQ(starts, 0);
  animator().setCurrentProgress(0.5);
  EXPECT_TRUE(animator().overlayWindow()->isVisible());
  // Halfway between (0, 0, 10, 10) and (100, 200, 110, 210), each value moves by half: (50, 100,
  // 60, 110).
  EXPECT_EQ(animator().overlayView()->currentRect(), QRectF(50, 100, 60, 110));
  EXPECT_FALSE(real.isVisible());  // not coming out: hidden at the first step
  EXPECT_EQ(starts, 1);
  animator().setCurrentProgress(0.75);
  EXPECT_EQ(starts, 1);
  animator().setCurrentProgress(1.3);  // beyond the end: end rect, run over
  EXPECT_EQ(finishes, 1);
  // Once the run ends, the overlay window is gone.
  EXPECT_EQ(animator().overlayWindow(), nullptr);
  EXPECT_FALSE(real.isVisible());
}

TEST_F(ImageAnimatorTest, DefaultRectsWithoutFrames) {
  // Empty rects fall back to a zero start rect and a 100 x 100 end rect. At 0.999 the size is
  // within 0.2 of the end.
  animator().setAnimation({});
  EXPECT_EQ(animator().overlayView()->currentRect(), QRectF(0, 0, 0, 0));
  animator().setCurrentProgress(0.999);
  const QRectF r = animator().overlayView()->currentRect();
  EXPECT_NEAR(r.width(), 100, 0.2);
  EXPECT_NEAR(r.height(), 100, 0.2);
}

// Coming out keeps the real window hidden while the run is in progress and shows it at the final
// step.
TEST_F(ImageAnimatorTest, ComingOutShowsTheRealWindowAtTheEnd) {
  animator().setAnimation({QRectF(0, 0, 10, 10), QRectF(0, 0, 50, 50), {}});
  animator().setComingOut(ImageAnimator::ComingOut::Yes);
  real.hide();
  animator().setCurrentProgress(0.2);
  EXPECT_FALSE(real.isVisible());
  animator().setCurrentProgress(1.0);
  EXPECT_TRUE(real.isVisible());
}

// setAnimation resets a coming-out setting made before it, so the real window isn't shown at the
// end.
TEST_F(ImageAnimatorTest, ComingOutBeforeSetAnimationIsCleared) {
  animator().setComingOut(ImageAnimator::ComingOut::Yes);
  animator().setAnimation({QRectF(0, 0, 10, 10), QRectF(0, 0, 50, 50), {}});
  animator().setCurrentProgress(1.0);
  EXPECT_FALSE(real.isVisible());
}

TEST_F(ImageAnimatorTest, FadeInGoesFromClearToOpaqueAndTheNextRunStaysOpaque) {
  using Effect = ImageAnimator::Animation::Effect;
  animator().setAnimation({QRectF(0, 0, 10, 10), QRectF(0, 0, 50, 50), Effect::FadeIn});
  // With FadeIn, the window's opacity follows the progress: 0.4 at 0.4.
  EXPECT_EQ(animator().overlayView()->transparency(), 0.0);
  animator().setCurrentProgress(0.4);
  EXPECT_DOUBLE_EQ(animator().overlayWindow()->windowOpacity(), 0.4);
  animator().setCurrentProgress(1.0);

  QImage picture(4, 4, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::blue);
  animator().setImage(picture);
  // After a finished FadeIn run, a run with no effect is fully opaque.
  animator().setAnimation({QRectF(0, 0, 10, 10), QRectF(0, 0, 50, 50), Effect::None});
  animator().setCurrentProgress(0.4);
  EXPECT_EQ(animator().overlayWindow()->windowOpacity(), 1.0);
}

TEST_F(ImageAnimatorTest, BlockingModeReturnsOnceTheRunHasEnded) {
  animator().setDuration(60);
  animator().setAnimationBlockingMode(ImageAnimator::BlockingMode::Blocking);
  animator().setAnimation({QRectF(0, 0, 10, 10), QRectF(40, 40, 50, 50), {}});
  animator().startAnimation();
  // The mode is set back straight away because the shared animator keeps it, and TearDown doesn't
  // reset it.
  animator().setAnimationBlockingMode(ImageAnimator::BlockingMode::NonBlocking);
  // In blocking mode, startAnimation returns only after the whole run, so both callbacks have
  // already fired.
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(finishes, 1);
  EXPECT_FALSE(animator().isAnimating());
  EXPECT_EQ(animator().overlayWindow(), nullptr);
}

// The opening run of a window (coming out) is under way when the window is closed: the closing
// run takes over and the window ends hidden.
TEST_F(ImageAnimatorTest, ARunStartedDuringAnotherHappens) {
  real.hide();
  animator().setDuration(1500);
  animator().setAnimation({QRectF(0, 0, 10, 10), QRectF(40, 40, 50, 50), {}});
  animator().setComingOut(ImageAnimator::ComingOut::Yes);
  animator().startAnimation();
  // waitUntil spins the event loop for up to 5000 ms, which lets the opening run take its first
  // step.
  ASSERT_TRUE(vesk::test::waitUntil([this] { return starts == 1; }, 5000));
  vesk::test::pauseFor(150);  // well into the opening: longer than the closing's whole run
  ASSERT_EQ(finishes, 0);

  QImage closing(8, 8, QImage::Format_ARGB32_Premultiplied);
  closing.fill(Qt::green);
  animator().setImage(closing);
  // The closing run needs its image and window set again, as a new closing would set them.
  animator().setAnimatedWindow(&real);
  animator().setDuration(60);  // shorter than the time the opening has run
  animator().setAnimation({QRectF(40, 40, 50, 50), QRectF(0, 0, 10, 10), {}});
  EXPECT_EQ(finishes, 0);  // the new duration ends nothing
  animator().startAnimation();
  EXPECT_TRUE(vesk::test::waitUntil([this] { return finishes == 1; }, 5000));
  EXPECT_EQ(starts, 2);
  EXPECT_FALSE(real.isVisible());  // closed, not shown by the abandoned opening
  EXPECT_EQ(animator().overlayWindow(), nullptr);
  vesk::test::pauseFor(1500);  // past the opening's own end: nothing more happens
  EXPECT_EQ(finishes, 1);
  EXPECT_FALSE(real.isVisible());
}

TEST_F(ImageAnimatorTest, ZeroDurationRunsOneFinalStep) {
  // A run before it, so the zero-length run follows one that already reached its end.
  animator().setDuration(30);
  animator().setAnimation({QRectF(0, 0, 10, 10), QRectF(40, 40, 50, 50), {}});
  animator().startAnimation();
  ASSERT_TRUE(vesk::test::waitUntil([this] { return finishes == 1; }, 5000));

  QImage picture(4, 4, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::blue);
  animator().setImage(picture);
  // A zero duration makes startAnimation run one final step at once. Starting, finishing and
  // showing the coming-out window all happen before it returns.
  animator().setDuration(0);
  animator().setAnimation({QRectF(0, 0, 10, 10), QRectF(40, 40, 50, 50), {}});
  animator().setComingOut(ImageAnimator::ComingOut::Yes);
  real.hide();
  animator().startAnimation();
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(finishes, 2);
  EXPECT_TRUE(real.isVisible());
  EXPECT_EQ(animator().overlayWindow(), nullptr);
  EXPECT_FALSE(animator().isAnimating());
}

struct AnimationFramesCase {
  const char *name;
  ImageAnimator::Animation animation;
  QRectF start;
  QRectF end;
};

// Combines the animator fixture, with its setup and teardown, with a table of unusable rects.
class AnimatorFrames : public ImageAnimatorTest, public ::testing::WithParamInterface<AnimationFramesCase> {};

TEST_P(AnimatorFrames, UnusableFramesFallBackOrClamp) {
  const AnimationFramesCase &c = GetParam();
  animator().setAnimation(c.animation);
  EXPECT_EQ(animator().overlayView()->currentRect(), c.start) << c.name;
  // Just short of 1, so the run doesn't end and the overlay window still exists for the check
  // below.
  animator().setCurrentProgress(1.0 - 1e-12);
  const QRectF end = animator().overlayView()->currentRect();
  EXPECT_NEAR(end.x(), c.end.x(), 1e-3) << c.name;
  EXPECT_NEAR(end.y(), c.end.y(), 1e-3) << c.name;
  EXPECT_NEAR(end.width(), c.end.width(), 1e-3) << c.name;
  EXPECT_NEAR(end.height(), c.end.height(), 1e-3) << c.name;
  EXPECT_GT(animator().overlayWindow()->geometry().x(), -int(SaneGeometry::kMaxCoordinate) - 1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnimatorFrames,
    ::testing::Values(
        AnimationFramesCase{"NaN start: the default start", {QRectF(NAN, 0, 10, 10), QRectF(40, 40, 50, 50), {}},
                            QRectF(0, 0, 0, 0), QRectF(40, 40, 50, 50)},
        AnimationFramesCase{"infinite end: the default end", {QRectF(5, 5, 10, 10), QRectF(0, 0, INFINITY, 50), {}},
                            QRectF(5, 5, 10, 10), QRectF(0, 0, 100, 100)},
        AnimationFramesCase{"negative sizes: none", {QRectF(5, 5, -10, 10), QRectF(40, 40, 50, -50), {}},
                            QRectF(5, 5, 0, 10), QRectF(40, 40, 50, 0)},
        AnimationFramesCase{"far away: clamped", {QRectF(-1e15, 0, 10, 10), QRectF(40, 40, 50, 50), {}},
                            QRectF(-SaneGeometry::kMaxCoordinate, 0, 10, 10), QRectF(40, 40, 50, 50)}));

TEST_F(ImageAnimatorTest, RunsOnTheEventLoop) {
  animator().setDuration(60);
  animator().setAnimation({QRectF(0, 0, 10, 10), QRectF(40, 40, 50, 50), {}});
  // Without blocking, startAnimation returns at once. The run advances only while waitUntil spins
  // the event loop.
  animator().startAnimation();
  EXPECT_TRUE(vesk::test::waitUntil([this] { return finishes == 1; }, 5000));
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(animator().isAnimating());
}

}  // namespace
}  // namespace vesk
