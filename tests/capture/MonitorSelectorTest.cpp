// The monitor selector: the strip's layout over made-up displays, and the view on the test's one
// display.
#include "capture/HVNMonitorSelector.h"
#include "capture/MonitorSelectorLayout.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace vesk {
namespace {

using namespace MonitorSelectorLayout;

// In a 264 x 120 strip, a 20-point side border and a 15-point top and bottom border leave 224 x
// 90. A single display fills that area whatever its proportions.
TEST(MonitorStrip, OneDisplayFillsTheStripInsetByTheBorder) {
  const std::vector<QSizeF> one = {{1920, 1080}};
  EXPECT_EQ(itemRects({264, 120}, one), std::vector<QRectF>{QRectF(20, 15, 224, 90)});
}

// Each item is 194 wide with 20 between items, so x runs 20, 234 (20 + 194 + 20), 448. Height
// follows each display's ratio, so the portrait display comes out taller than the strip.
TEST(MonitorStrip, SeveralDisplaysGetEqualWidthsInTheirProportionsLeftToRight) {
  const std::vector<QSizeF> three = {{1920, 1080}, {1280, 1024}, {1080, 1920}};
  const auto rects = itemRects({264, 120}, three);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0], QRectF(20, 15, 194, 194.0 * 1080 / 1920));
  EXPECT_EQ(rects[1], QRectF(234, 15, 194, 194.0 * 1024 / 1280));
  EXPECT_EQ(rects[2].x(), 448);
  EXPECT_DOUBLE_EQ(rects[2].height(), 194.0 * 1920 / 1080);
}

// The target is the item's centre minus half the visible width. Item 1 gives 234 + 97 - 132. Item
// 0 would give 20 + 97 - 132 = -15, which is held at 0.
TEST(MonitorStrip, ScrollCentresTheChosenThumbnailButNeverBeforeTheFirstMargin) {
  const std::vector<QRectF> rects = {QRectF(20, 15, 194, 100), QRectF(234, 15, 194, 100), QRectF(448, 15, 194, 100)};
  EXPECT_EQ(scrollTarget(rects, 0, 264), 0);
  EXPECT_EQ(scrollTarget(rects, 1, 264), 331 - 132);
  EXPECT_EQ(scrollTarget(rects, 2, 264), 545 - 132);
}

struct StepCase {
  std::size_t count;
  std::optional<std::size_t> selected;
  bool previous;
  bool next;
};

class MonitorSteps : public ::testing::TestWithParam<StepCase> {};

// Previous needs a selection above 0, and next needs one below count - 1. With no selection,
// neither is possible.
TEST_P(MonitorSteps, PreviousAndNextNeedANeighbour) {
  const StepCase c = GetParam();
  EXPECT_EQ(canSelectPrevious(c.count, c.selected), c.previous);
  EXPECT_EQ(canSelectNext(c.count, c.selected), c.next);
}

INSTANTIATE_TEST_SUITE_P(Table, MonitorSteps,
                         ::testing::Values(StepCase{1, 0, false, false}, StepCase{2, 0, false, true},
                                           StepCase{2, 1, true, false}, StepCase{3, 1, true, true},
                                           StepCase{3, std::nullopt, false, false}));

// An index below the count is kept, and anything else becomes 0.
TEST(MonitorStrip, IndexBeyondTheLastSelectsTheFirst) {
  EXPECT_EQ(clampedIndex(3, 2), 2u);
  EXPECT_EQ(clampedIndex(3, 3), 0u);
}

struct Recorder : HVNMonitorSelectorResponder {
  int changes = 0;
  void hvnMonitorSelectionChangedTo(const HVNMonitorSelectorItem &) override { ++changes; }
};

// With one display both step buttons are hidden. Asking for index 5 selects 0 and reports a
// change. Each choice shows a badge window, and the guarded pointer turning null shows the old
// badge is deleted when a new choice is made.
TEST(MonitorSelectorView, OneDisplayHidesTheButtonsAndReportsTheChoiceWithABadge) {
  HVNMonitorSelector selector;
  Recorder recorder;
  selector.setResponder(&recorder);
  selector.resize(300, 120);
  selector.contentView()->updateMonitorSelectorItems();
  EXPECT_EQ(selector.monitorCount(), 1u);
  EXPECT_TRUE(selector.previousButton()->isHidden());
  EXPECT_TRUE(selector.nextButton()->isHidden());
  selector.setSelectedMonitor(5);   // beyond the last: the first
  EXPECT_EQ(selector.indexOfSelectedScreen(), 0u);
  EXPECT_GE(recorder.changes, 1);
  ASSERT_NE(selector.notificationWindow(), nullptr);
  EXPECT_EQ(selector.notificationWindow()->objectName(), "HVNMonitorSelectorIndicator");
  EXPECT_EQ(selector.previousButton()->accessibleName(), "Previous display");
  QPointer<BorderlessWindow> first = selector.notificationWindow();
  selector.setSelectedMonitor(0);
  EXPECT_TRUE(first.isNull()) << "a new choice replaces the badge";
  EXPECT_NE(selector.notificationWindow(), nullptr);
}

}  // namespace
}  // namespace vesk
