#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

namespace vesk::test {

// Checks one pixel of a rendered image against an expected straight (not premultiplied) colour,
// each component within `tolerance` (0..255).
inline ::testing::AssertionResult pixelNear(const QImage &image, int x, int y, const QColor &expected,
                                            int tolerance = 3) {
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") outside "
                                         << image.width() << "x" << image.height();
  const QColor got = image.pixelColor(x, y);
  const int diffs[] = {got.red() - expected.red(), got.green() - expected.green(),
                       got.blue() - expected.blue(), got.alpha() - expected.alpha()};
  for (int d : diffs) {
    if (std::abs(d) > tolerance)
      return ::testing::AssertionFailure()
             << "pixel (" << x << ", " << y << ") is rgba(" << got.red() << ", " << got.green()
             << ", " << got.blue() << ", " << got.alpha() << "), expected rgba(" << expected.red()
             << ", " << expected.green() << ", " << expected.blue() << ", " << expected.alpha()
             << ")";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace vesk::test
