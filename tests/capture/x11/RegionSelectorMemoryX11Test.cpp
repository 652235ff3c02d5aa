// The region selector keeps one picture's memory per display between captures, readied a moment
// after start-up; a hot key pressed before that is done must not leave a display without it, and a
// picture an editor keeps is left to it while new memory is readied.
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

// An editor opened on a whole display keeps its frozen picture: the end of the selection neither
// wipes nor copies it, and the next captures land in memory readied anew and kept again.
TEST(RegionSelectorMemory, APictureAnEditorKeepsIsItsOwnAndTheNextCaptureHasKeptMemory) {
  RegionSelector selector;
  test::runEventsFor(2500);
  const uchar *kept = frozenPixels(selector);
  ASSERT_NE(kept, nullptr);
  const QImage held = *selector.arrayScreenImages().front().image;
  const QImage asCaptured = held.copy();
  selector.dumpCachedData();
  EXPECT_EQ(held.constBits(), kept) << "copied away from its holder";
  EXPECT_EQ(held, asCaptured) << "wiped under its holder";

  test::runEventsFor(1000);
  const uchar *next = frozenPixels(selector);
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, kept);
  selector.dumpCachedData();
  const QImage elsewhere = LargeImage::create(held.size(), QImage::Format_RGB32);
  EXPECT_EQ(frozenPixels(selector), next) << "the new memory is not kept between captures";
  selector.dumpCachedData();
}

}  // namespace
}  // namespace vesk
