// The region selector keeps one picture's memory per display between captures, readied a moment
// after start-up; a hot key pressed before that is done must not leave a display without it.
#include "capture/RegionSelector.h"
#include "platform/LargeImage.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// Where the first display's frozen picture lives after a capture.
const uchar *frozenPixels(RegionSelector &selector) {
  selector.captureScreenImages();
  const std::vector<FrozenScreen> &screens = selector.arrayScreenImages();
  if (screens.empty() || !screens.front().image) return nullptr;
  return screens.front().image->constBits();
}

TEST(RegionSelectorMemory, ASelectionDuringTheWarmUpStillLeavesEveryDisplayItsKeptMemory) {
  RegionSelector selector;
  // The hot key at once, and the selection held while the warm-up comes due.
  selector.captureScreenImages();
  selector.startSelecting();
  test::runEventsFor(2500);
  selector.endSelecting();
  selector.dumpCachedData();
  test::runEventsFor(1000);

  const uchar *first = frozenPixels(selector);
  ASSERT_NE(first, nullptr);
  const QSize size = selector.arrayScreenImages().front().image->size();
  selector.dumpCachedData();
  // Memory taken afresh for each capture would now land elsewhere: this holds what was freed.
  const QImage elsewhere = LargeImage::create(size, QImage::Format_RGB32);
  EXPECT_EQ(frozenPixels(selector), first) << "each capture took new memory";
  selector.dumpCachedData();
}

}  // namespace
}  // namespace vesk
