#pragma once

#include "capturekit/CaptureBuffer.h"
#include "capturekit/ObjectRef.h"

#include <cstring>

namespace vesk::test {

// A BGRA frame of a moving scene: a gradient background with a white square that moves by
// `step` pixels per frame, so successive frames differ in a few blocks only.
inline ObjectRef<CaptureBuffer> movingScene(std::uint32_t width, std::uint32_t height, int frame, int step = 8) {
  auto buffer = makeObject<CaptureBuffer>(tagHVNImageFormat{width, height, HVNPixelFormat::BGRA, 4});
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t *p = buffer->row(y);
    for (std::uint32_t x = 0; x < width; ++x, p += 4) {
      p[0] = std::uint8_t(x * 255 / std::max(width - 1, 1u));
      p[1] = std::uint8_t(y * 255 / std::max(height - 1, 1u));
      p[2] = 96;
      p[3] = 255;
    }
  }
  const std::uint32_t side = std::min({width, height, 48u});
  const std::uint32_t left = std::uint32_t(frame * step) % std::max(width - side, 1u);
  const std::uint32_t top = height / 3 < height - side ? height / 3 : 0;
  for (std::uint32_t y = top; y < top + side; ++y) std::memset(buffer->row(y) + left * 4, 255, side * 4);
  return buffer;
}

}  // namespace vesk::test
