#pragma once

// Whether the region selector's captures land in the memory it keeps for the first display, which
// its warm-up readies on a worker a moment after start-up and again whenever an editor keeps a
// picture.

#include <QImage>
#include <QSize>
#include <vector>

#include "capture/RegionSelector.h"
#include "platform/LargeImage.h"

namespace vesk::test {

// Where the first display's frozen picture lives after a capture.
inline const uchar *frozenPixels(RegionSelector &selector) {
  selector.captureScreenImages();
  const std::vector<FrozenScreen> &screens = selector.arrayScreenImages();
  if (screens.empty() || !screens.front().image) return nullptr;
  return screens.front().image->constBits();
}

// Two captures in a row land in the same memory, though the memory the first one took, once given
// back, is taken by another picture in between: only memory kept between captures does that.
// The frozen pictures are let go afterwards.
inline bool landsInKeptMemory(RegionSelector &selector) {
  const uchar *first = frozenPixels(selector);
  if (first == nullptr) return false;
  const QSize size = selector.arrayScreenImages().front().image->size();
  selector.dumpCachedData();
  const QImage elsewhere = LargeImage::create(size, QImage::Format_RGB32);
  const bool kept = frozenPixels(selector) == first;
  selector.dumpCachedData();
  return kept;
}

}  // namespace vesk::test
