// The region selector keeps one picture's memory per display between captures, readied a moment
// after start-up; a hot key pressed before that is done must not leave a display without it, and a
// picture an editor keeps is left to it while new memory is readied.
#include "SelectorKeptMemory.h"
#include "capture/RegionSelector.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::frozenPixels;
using test::landsInKeptMemory;

TEST(RegionSelectorMemory, ASelectionDuringTheWarmUpStillLeavesEveryDisplayItsKeptMemory) {
  RegionSelector selector;
  // The hot key at once, and the selection held while the warm-up comes due.
  selector.captureScreenImages();
  selector.startSelecting();
  test::pauseFor(2500);  // the user holds the selection past the warm-up's start, a second in
  selector.endSelecting();
  selector.dumpCachedData();

  EXPECT_TRUE(test::waitFor([&] { return landsInKeptMemory(selector); }))
      << "each capture takes new memory";
}

// An editor opened on a whole display keeps its frozen picture: the end of the selection neither
// wipes nor copies it, and the next captures land in memory readied anew and kept again.
TEST(RegionSelectorMemory, APictureAnEditorKeepsIsItsOwnAndTheNextCaptureHasKeptMemory) {
  RegionSelector selector;
  ASSERT_TRUE(test::waitFor([&] { return landsInKeptMemory(selector); }))
      << "the warm-up readied no memory to keep";
  const uchar *kept = frozenPixels(selector);
  ASSERT_NE(kept, nullptr);
  const QImage held = *selector.arrayScreenImages().front().image;
  const QImage asCaptured = held.copy();
  selector.dumpCachedData();
  EXPECT_EQ(held.constBits(), kept) << "copied away from its holder";
  EXPECT_EQ(held, asCaptured) << "wiped under its holder";

  EXPECT_TRUE(test::waitFor([&] { return landsInKeptMemory(selector); }))
      << "the new memory is not kept between captures";
  const uchar *next = frozenPixels(selector);
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, kept);
  selector.dumpCachedData();
}

}  // namespace
}  // namespace vesk
