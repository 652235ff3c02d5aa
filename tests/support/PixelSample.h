#pragma once

#include <QColor>
#include <QImage>
#include <QRandomGenerator>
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

// An opaque picture in which every pixel differs from its neighbours, so a copy that is off by a
// pixel, a row or a channel shows.
inline QImage noisyPicture(QSize size, quint32 seed = 7) {
  QImage picture(size, QImage::Format_RGB32);
  QRandomGenerator random(seed);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x)
      picture.setPixel(x, y, qRgb(x % 256, (y * 3) % 256, int(random.bounded(256))));
  return picture;
}

// An opaque picture of random bits in every channel, which no compressor shrinks (a PNG of it is
// as large as its pixels); the same for the same size.
inline QImage incompressiblePicture(QSize size) {
  QImage picture(size, QImage::Format_RGB32);
  QRandomGenerator random(47);
  for (int y = 0; y < size.height(); ++y)
    random.fillRange(reinterpret_cast<quint32 *>(picture.scanLine(y)), size.width());
  return picture;
}

}  // namespace vesk::test
