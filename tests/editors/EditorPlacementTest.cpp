// Where the editor window, its tool palette and the font selector go, over made-up screens
// (y-up global coordinates: y up, origin at the lower-left corner of the main screen).
#include <gtest/gtest.h>

#include "editors/controller/ToolPaletteSlide.h"
#include "editors/frame/EditorWindowLayout.h"
#include "editors/text/FontSelectorPlacement.h"
#include "support/TableRows.h"
#include "widgets/ButtonPanelPlacement.h"

namespace vesk {
namespace {

// A 1440 x 900 main screen with a 22-point menu bar, and a 1280 x 1024 screen to its right.
const std::vector<ScreenFrame> kScreens = {
    {QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 878), 0},
    {QRectF(1440, 0, 1280, 1024), QRectF(1440, 0, 1280, 1024), 0},
};
const QSizeF kPanel(200, 52);

// The share control's rule: just below the rectangle when there is room on its screen, else inside
// at its lower-left corner.
QRectF placePanel(const QRectF &r) {
  const auto screen = ScreenHelper::screenContainingPoint(kScreens, r.topLeft());
  const double y = screen && r.y() - kScreens[*screen].frame.y() > kPanel.height() ? r.y() - kPanel.height() : r.y();
  return QRectF(QPointF(r.x(), y), kPanel);
}

EditorWindowLayout layoutFor(QSizeF content, QPointF origin, bool scale = false) {
  EditorWindowLayout::Input input;
  input.contentSize = content;
  input.requestedOrigin = origin;
  input.placeShareControl = placePanel;
  input.scrollerWidth = 15;
  input.scaleInsteadOfScroll = scale;
  return EditorWindowLayout::compute(kScreens, input);
}

TEST(EditorWindowLayoutTest, ASmallCaptureGetsTheLeastWindowWithItsContentCentred) {
  const auto layout = layoutFor({100, 50}, {300, 400});
  EXPECT_EQ(layout.windowFrame, QRectF(300, 348, 370, 232));
  // Centred in the 346 x 114 area above the 84-point band: the gap is split evenly.
  EXPECT_EQ(layout.contentFrame, QRectF(135, 116, 100, 50));
  EXPECT_FALSE(layout.scrolls());
  EXPECT_EQ(layout.shareControlFrame, QRectF(300, 348, 200, 52));

  const auto exact = layoutFor({346, 114}, {300, 400});
  EXPECT_EQ(exact.windowFrame.size(), QSizeF(370, 232));
  EXPECT_EQ(exact.contentFrame, QRectF(12, 84, 346, 114));
}

TEST(EditorWindowLayoutTest, AWideCaptureScrollsSidewaysAndMakesRoomForTheScrollBar) {
  const auto layout = layoutFor({2000, 600}, {0, 0});
  EXPECT_TRUE(layout.scrollsHorizontally);
  EXPECT_FALSE(layout.scrollsVertically);
  EXPECT_EQ(layout.windowFrame.x(), 80);
  EXPECT_EQ(layout.windowFrame.width(), 1440 - 144);
  EXPECT_EQ(layout.windowFrame.height(), 600 + 118 + 17);
  EXPECT_EQ(layout.contentFrame, QRectF(12, 84, 1272, 617));
  EXPECT_EQ(layout.visibleContentSize, QSizeF(1272, 600));
  EXPECT_EQ(layout.shareControlFrame.y(), layout.windowFrame.y());
}

TEST(EditorWindowLayoutTest, ATallCaptureScrollsDownwardsOrIsScaledWithTheDebugSwitch) {
  const auto layout = layoutFor({800, 1200}, {100, 100});
  EXPECT_TRUE(layout.scrollsVertically);
  EXPECT_FALSE(layout.scrollsHorizontally);
  EXPECT_EQ(layout.windowFrame, QRectF(100, 48, 824 + 17, 878 - 8 - 48));
  EXPECT_LE(layout.windowFrame.y() + layout.windowFrame.height(), 878);

  const auto scaled = layoutFor({800, 1200}, {100, 100}, true);
  EXPECT_FALSE(scaled.scrolls());
  const double s = (822.0 - 118) / 1200;
  EXPECT_DOUBLE_EQ(scaled.scale, s);
  EXPECT_DOUBLE_EQ(scaled.windowFrame.height(), s * 1200 + 118);
  EXPECT_DOUBLE_EQ(scaled.contentFrame.width(), 800 * s);
}

TEST(EditorWindowLayoutTest, TheWindowStaysOnTheScreenOfItsCaptureOrIsCentredOnTheMainOne) {
  const auto second = layoutFor({400, 300}, {2000, 500});
  EXPECT_EQ(second.windowFrame, QRectF(2000, 448, 424, 418));
  // Off every screen, a negative origin is replaced by one centred on the main screen.
  const auto lost = layoutFor({400, 300}, {-900, 200});
  EXPECT_EQ(lost.windowFrame.x(), 0);
  const auto centred = layoutFor({400, 300}, {0, 0});
  EXPECT_EQ(centred.windowFrame.x(), 720 - 200);
  // A panel that would leave the visible frame on the right is pulled back inside.
  const auto edge = layoutFor({50, 50}, {1380, 400});
  EXPECT_EQ(edge.shareControlFrame.x() + edge.shareControlFrame.width(), 1440 - 8);
}

// Monitors and captures as the X server gives them: pixels, y down from the primary's top-left.
QRectF yUp(QRect r, int primaryHeight) {
  return QRectF(r.x(), primaryHeight - r.y() - r.height(), r.width(), r.height());
}

struct MonitorCase {
  std::string name;
  std::vector<QRect> monitors;  // the primary first
  QRect capture;
  std::size_t monitor;          // the one the editor opens on
};

// A capture whose editor would reach past its monitor's edge opens the editor on that monitor all
// the same, moved to fit, with the share row and the palette's slide on it too.
TEST(EditorWindowLayoutTest, TheEditorOpensOnTheCapturesMonitorMovedToFitIt) {
  const std::vector<QRect> sideBySide = {{0, 0, 1920, 1080}, {1920, 0, 1280, 800}};
  const std::vector<MonitorCase> cases = {
      {"near the second's right edge", sideBySide, {2900, 600, 290, 190}, 1},
      {"near the second's top edge", sideBySide, {2000, 10, 600, 90}, 1},
      {"mostly on the second", sideBySide, {1800, 100, 600, 300}, 1},
      {"mostly on the first", sideBySide, {1500, 100, 500, 300}, 0},
      {"wholly on the second", sideBySide, {2200, 100, 500, 300}, 1},
      {"on a second left of the primary", {{0, 0, 1920, 1080}, {-1280, 0, 1280, 800}}, {-200, 300, 190, 100}, 1},
      {"near the top of a second above", {{0, 0, 1920, 1080}, {0, -800, 1280, 800}}, {100, -790, 300, 90}, 1},
  };
  const QSizeF palette(150, 200);
  test::forEachRow(cases, [&](const MonitorCase &c) {
    const int height = c.monitors.front().height();
    std::vector<ScreenFrame> screens;
    for (const QRect &monitor : c.monitors) screens.push_back({yUp(monitor, height), yUp(monitor, height), 0});
    const QRectF capture = yUp(c.capture, height);
    const QRectF visible = screens[c.monitor].visibleFrame;
    // The video editor has no palette; the image editor keeps room for it on the left.
    for (const double reserve : {0.0, palette.width()}) {
      SCOPED_TRACE(testing::Message() << "room for a palette " << reserve);
      EditorWindowLayout::Input input;
      input.contentSize = capture.size();
      input.requestedOrigin = capture.topLeft();
      input.leftReserve = reserve;
      input.placeShareControl = [&](const QRectF &r) {
        return ButtonPanelPlacement::frameForCaptureRect(kPanel, r, screens);
      };
      const auto layout = EditorWindowLayout::compute(screens, input);
      EXPECT_TRUE(visible.contains(layout.windowFrame)) << testing::PrintToString(layout.windowFrame);
      EXPECT_TRUE(visible.contains(layout.shareControlFrame)) << testing::PrintToString(layout.shareControlFrame);
      EXPECT_FALSE(layout.scrolls());
      if (reserve == 0) continue;
      const auto slide = ToolPaletteSlide::compute(screens, layout.windowFrame, palette);
      EXPECT_TRUE(visible.contains(slide.paletteEnd)) << testing::PrintToString(slide.paletteEnd);
      EXPECT_FALSE(slide.windowEnd) << "the window has to move to make room for the palette";
    }
  });
}

// The docked sun's window is the launcher's: an editor and its share panel keep clear of it, in
// the largest part of the visible frame beside it, wherever it docks.
TEST(EditorWindowLayoutTest, TheWindowKeepsClearOfTheDockedLauncher) {
  const QRectF visible = kScreens[0].visibleFrame;
  for (const QRectF sun : {QRectF(1240, 678, 200, 200), QRectF(0, 0, 200, 200),
                           QRectF(620, 678, 200, 200), QRectF(1240, 300, 200, 200)}) {
    for (const QSizeF content : {QSizeF(1380, 760), QSizeF(400, 300)}) {
      SCOPED_TRACE(testing::Message() << "sun at " << sun.x() << "," << sun.y() << ", capture "
                                      << content.width() << "x" << content.height());
      EditorWindowLayout::Input input;
      input.contentSize = content;
      input.requestedOrigin = {30, 60};
      input.placeShareControl = placePanel;
      input.launcherFrame = sun;
      const auto layout = EditorWindowLayout::compute(kScreens, input);
      EXPECT_FALSE(layout.windowFrame.intersects(sun));
      EXPECT_FALSE(layout.shareControlFrame.intersects(sun));
      EXPECT_TRUE(visible.contains(layout.windowFrame));
    }
  }
  EXPECT_EQ(EditorWindowLayout::besideOf(visible, QRectF(1240, 678, 200, 200)),
            QRectF(0, 0, 1240, 878));
  EXPECT_EQ(EditorWindowLayout::besideOf(visible, QRectF(2000, 0, 200, 200)), visible);
}

TEST(ToolPaletteSlideTest, SlidesOutOfTheLeftEdgeOrStopsAtTheScreenEdgeAndMovesTheWindow) {
  const QSizeF palette(150, 300);
  const auto free = ToolPaletteSlide::compute(kScreens, QRectF(400, 100, 500, 600), palette);
  EXPECT_EQ(free.paletteStart, QRectF(400, 700 - 320, 150, 300));
  EXPECT_EQ(free.paletteEnd, QRectF(250, 380, 150, 300));
  EXPECT_DOUBLE_EQ(free.paletteSeconds, 0.4);
  EXPECT_FALSE(free.windowEnd);

  // The visible edge 100 left of the window: the palette stops there after 0.27 s and the window
  // moves 50 right in the remaining 0.13 s.
  const auto edge = ToolPaletteSlide::compute(kScreens, QRectF(100, 100, 500, 600), palette);
  EXPECT_EQ(edge.paletteEnd.x(), 0);
  EXPECT_NEAR(edge.paletteSeconds, 0.2667, 0.001);
  ASSERT_TRUE(edge.windowEnd);
  EXPECT_EQ(edge.windowEnd->x(), 150);
  EXPECT_NEAR(edge.windowDelaySeconds, 0.2667, 0.001);
  EXPECT_NEAR(edge.windowSeconds, 0.1333, 0.001);
}

TEST(ToolPaletteSlideTest, AWindowPastTheVisibleEdgeNeverGetsANegativeDuration) {
  // A dock takes the screen's left 60 points; the window reaches 30 points under it.
  const std::vector<ScreenFrame> docked = {{QRectF(0, 0, 1440, 900), QRectF(60, 0, 1380, 878), 0}};
  const auto slide = ToolPaletteSlide::compute(docked, QRectF(30, 100, 500, 600), QSizeF(150, 300));
  EXPECT_EQ(slide.paletteEnd.x(), 60);
  EXPECT_DOUBLE_EQ(slide.paletteSeconds, 0);
  ASSERT_TRUE(slide.windowEnd);
  EXPECT_EQ(slide.windowEnd->x(), 210);
  EXPECT_DOUBLE_EQ(slide.windowSeconds, 0.4);
}

TEST(FontSelectorPlacementTest, AboveTheTextOrBesideItNearTheTop) {
  const QSizeF selector(240, 132);
  // The text's screen rectangle: its top-left corner at (x, y), reaching down by its height.
  const QRectF roomy(300, 500, 120, 30);
  EXPECT_EQ(fontSelectorFrameForText(kScreens, roomy, selector, 18), QRectF(300, 508, 240, 132));

  // Near the top: beside it, tops 8 above the text, or pulled down to the visible top.
  const QRectF nearTop(300, 860, 120, 30);
  const QRectF beside = fontSelectorFrameForText(kScreens, nearTop, selector, 18);
  EXPECT_EQ(beside, QRectF(300 + 120 + 8, 868 - 132, 240, 132));
  const QRectF atTop = fontSelectorFrameForText(kScreens, QRectF(300, 875, 120, 30), selector, 18);
  EXPECT_EQ(atTop.y() + atTop.height(), 878);

  // A narrow text at the left edge near the top: below it, a line of the font size left free.
  const QRectF narrow(5, 860, 20, 30);
  const QRectF below = fontSelectorFrameForText(kScreens, narrow, selector, 18);
  EXPECT_EQ(below, QRectF(5, (860 - 30) - 8 - 18 - 132, 240, 132));

  // Past the right edge of the last screen: to the left of the text.
  const QRectF right(2650, 500, 40, 30);
  EXPECT_EQ(fontSelectorFrameForText(kScreens, right, selector, 18).x(), 2650 - 240 - 8);
}

}  // namespace
}  // namespace vesk
