/*
 * Checks the conversions between a y-up space whose origin is the bottom-left corner of the
 * primary screen and Qt's y-down desktop coordinates, for points and rectangles, in both
 * directions. Each table row is tested both ways, so a row that passes only one way fails. Further
 * tests cover the form that takes just a height, the live primary screen, scaling into X11 device
 * pixels and mirroring inside a view.
 */
#include "platform/ScreenGeometry.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

namespace vesk {
namespace {

using namespace ScreenGeometry;

// Each row maps to Qt as x = yUp.x + primary.left and y = primary.top + primary.height - yUp.y.
// For example, with the primary at {1920, 0, 1280, 1024}, the y-up point (-1820, 924) becomes
// (100, 100).
struct PointCase {
  const char *name;
  QRectF primary;  // the primary screen in Qt's coordinates
  QPointF yUp;
  QPointF qt;
};

// Made-up desktops: the primary alone, beside a monitor on its left, and below a monitor on top.
const PointCase kPointCases[] = {
    {"bottom-left corner is the origin", {0, 0, 1280, 800}, {0, 0}, {0, 800}},
    {"top-left corner", {0, 0, 1280, 800}, {0, 800}, {0, 0}},
    {"inside the primary", {0, 0, 1280, 800}, {100, 700}, {100, 100}},
    {"primary right of another monitor", {1920, 0, 1280, 1024}, {0, 0}, {1920, 1024}},
    {"on the monitor left of the primary", {1920, 0, 1280, 1024}, {-1820, 924}, {100, 100}},
    {"primary below another monitor", {0, 1080, 1920, 1200}, {10, 0}, {10, 2280}},
    {"above the primary", {0, 1080, 1920, 1200}, {10, 1300}, {10, 980}},
};

TEST(ScreenGeometryTest, PointsCrossBetweenYUpAndQt) {
  for (const PointCase &c : kPointCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(yUpToQt(c.yUp, c.primary), c.qt);
    EXPECT_EQ(qtToYUp(c.qt, c.primary), c.yUp);
  }
}

// A rectangle keeps its size, and its bottom edge is the one that flips. For a primary of height
// 800, the y-up rectangle {10, 20, 100, 50} gets the Qt top 800 - 20 - 50 = 730.
struct RectCase {
  const char *name;
  QRectF primary;
  QRectF yUp;
  QRectF qt;
};

const RectCase kRectCases[] = {
    {"a region at the bottom", {0, 0, 1280, 800}, {10, 20, 100, 50}, {10, 730, 100, 50}},
    {"the whole primary", {0, 0, 1280, 800}, {0, 0, 1280, 800}, {0, 0, 1280, 800}},
    {"spanning two monitors side by side", {1920, 0, 1280, 1024}, {-100, 0, 300, 24},
     {1820, 1000, 300, 24}},
    {"the monitor above the primary", {0, 1080, 1920, 1200}, {0, 1200, 1920, 1080},
     {0, 0, 1920, 1080}},
    {"fractional points", {0, 0, 1440, 900}, {0.5, 0.25, 10.5, 20.75}, {0.5, 879, 10.5, 20.75}},
};

TEST(ScreenGeometryTest, RectanglesKeepTheirSizeAndFlipTheirEdges) {
  for (const RectCase &c : kRectCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(yUpToQt(c.yUp, c.primary), c.qt);
    EXPECT_EQ(qtToYUp(c.qt, c.primary), c.yUp);
  }
}

// With only a height, the primary counts as sitting at Qt's (0, 0), so the flip is height - y for
// points and height - y - h for rectangles: 768 - 0 - 68 = 700.
TEST(ScreenGeometryTest, HeightFormTreatsThePrimaryAsAtQtOrigin) {
  EXPECT_EQ(yUpToQt(QPointF(5, 0), 768.0), QPointF(5, 768));
  EXPECT_EQ(qtToYUp(QRectF(0, 0, 100, 68), 768.0), QRectF(0, 700, 100, 68));
  EXPECT_EQ(yUpToQt(QRectF(0, 700, 100, 68), 768.0), QRectF(0, 0, 100, 68));
}

// Runs against whatever screen the test machine has, so it checks only relations, such as the
// primary's top-left corner mapping to y-up (0, height), and no fixed sizes.
TEST(ScreenGeometryTest, CurrentPrimaryScreenIsTheYUpOrigin) {
  const QScreen *primary = QGuiApplication::primaryScreen();
  ASSERT_NE(primary, nullptr);
  const QRect geometry = primary->geometry();
  ASSERT_GT(geometry.height(), 0);
  EXPECT_EQ(primaryScreenHeight(), geometry.height());
  EXPECT_EQ(frameOfScreen(primary), QRectF(0, 0, geometry.width(), geometry.height()));
  EXPECT_EQ(qtToYUp(QPointF(geometry.topLeft())), QPointF(0, geometry.height()));
  EXPECT_EQ(yUpToQt(QRectF(0, 0, 10, 10)),
            QRectF(geometry.left(), geometry.top() + geometry.height() - 10, 10, 10));
  EXPECT_TRUE(frameOfScreen(primary).contains(visibleFrameOfScreen(primary)));
}

// In the expected rectangles, device pixels equal the screen origin plus (logical minus origin)
// times the ratio. For the row with the screen at x 1920, x becomes 1920 + (1930 - 1920) * 2 =
// 1940.
struct DeviceCase {
  const char *name;
  QRectF qt;
  double ratio;
  QPointF screenOrigin;
  QRect x11;
};

// In the last row the edges 0.4 * 1.5 = 0.6 and 10.4 * 1.5 = 15.6 round to 1 and 16, so the width
// is 15.
const DeviceCase kDeviceCases[] = {
    {"unscaled", {10, 20, 30, 40}, 1.0, {0, 0}, {10, 20, 30, 40}},
    {"doubled", {10, 20, 30, 40}, 2.0, {0, 0}, {20, 40, 60, 80}},
    {"doubled on a screen at x 1920", {1930, 20, 30, 40}, 2.0, {1920, 0}, {1940, 40, 60, 80}},
    {"edges rounded, not the size", {0.4, 0.4, 10, 10}, 1.5, {0, 0}, {1, 1, 15, 15}},
};

TEST(ScreenGeometryTest, QtLogicalPixelsToX11DevicePixels) {
  for (const DeviceCase &c : kDeviceCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(qtToX11(c.qt, c.ratio, c.screenOrigin), c.x11);
  }
  EXPECT_EQ(x11ToQt(QRect(1940, 40, 60, 80), 2.0, QPointF(1920, 0)), QRectF(1930, 20, 30, 40));
  // These calls leave out the ratio and the origin, and they expect the same result as a ratio of
  // 1 at (0, 0).
  EXPECT_EQ(x11ToQt(QRect(20, 40, 60, 80), 2.0), QRectF(10, 20, 30, 40));
  EXPECT_EQ(qtToX11(QRectF(10, 20, 30, 40)), QRect(10, 20, 30, 40));
}

// A rectangle's top becomes viewHeight - y - h, and a point's y becomes viewHeight - y. Applying
// either one twice gives back the input.
TEST(ScreenGeometryTest, FlipInViewMirrorsAboutTheViewsMiddle) {
  EXPECT_EQ(flipInView(QRectF(10, 0, 50, 20), 100.0), QRectF(10, 80, 50, 20));
  EXPECT_EQ(flipInView(QRectF(10, 80, 50, 20), 100.0), QRectF(10, 0, 50, 20));
  EXPECT_EQ(flipInView(QPointF(3, 0), 100.0), QPointF(3, 100));
  EXPECT_EQ(flipInView(QPointF(3, 25), 100.0), QPointF(3, 75));
}

}  // namespace
}  // namespace vesk
