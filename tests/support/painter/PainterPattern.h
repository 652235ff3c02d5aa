#pragma once

// What the window painter (window-painter.cpp) draws, so a test can tell pixel for pixel whether a
// capture holds it. The pattern repeats every kPainterFrames frames; which frame a pixel belongs
// to is told by its red and its column.
#include <cstdint>

namespace vesk::test {

constexpr int kPainterFrames = 32;

// The colour (0xRRGGBB) of the pixel at (x, y) of the window, in frame `frame`: a pattern that
// changes from each pixel to the next, shows neither black nor the grey of a default background,
// and moves every frame.
constexpr std::uint32_t painterColour(int x, int y, int frame) {
  const auto red = std::uint32_t(x * 3 + (frame % kPainterFrames) * 8) & 0xff;
  const auto green = std::uint32_t(0x80 | ((y * 5) & 0x7f));
  const auto blue = std::uint32_t(((x ^ y) * 7) & 0xff);
  return (red << 16) | (green << 8) | blue;
}

// The frame in which the pixel in column `x` of the window has this colour.
constexpr int painterFrameOf(std::uint32_t colour, int x) {
  return int(((colour >> 16) - std::uint32_t(x * 3)) & 0xff) / 8 % kPainterFrames;
}

}  // namespace vesk::test
