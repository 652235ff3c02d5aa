#pragma once

#include "capturekit/HVNImage.h"

#include <cstdint>

namespace vesk {

// One captured screen frame on its way from the capture thread to the writer. `frameIndex` is the
// frame slot of the movie clock it was grabbed for (slot n starts at n / frame rate seconds of
// movie time); `frameCount` is how many slots it stands for: 1 normally, k + 1 when the k slots
// before it were missed, during which the movie keeps showing the previous frame.
class CaptureBuffer : public HVNImage {
 public:
  using HVNImage::HVNImage;

  std::int64_t frameIndex() const { return mFrameIndex; }
  std::int32_t frameCount() const { return mFrameCount; }
  void setFrameSlot(std::int64_t frameIndex, std::int32_t frameCount) {
    mFrameIndex = frameIndex;
    mFrameCount = frameCount;
  }

 private:
  std::int64_t mFrameIndex = 0;
  std::int32_t mFrameCount = 1;
};

}  // namespace vesk
