// Cropping the frozen displays: one slot per display in view order, y flipped once, the largest
// backing scale, and a display without a picture leaves its part transparent.
#include "capture/FrozenScreen.h"
#include "capturekit/WorkerPool.h"

#include <QColor>
#include <gtest/gtest.h>

#include <utility>

namespace vesk {
namespace {

class Crop : public ::testing::Test {
 protected:
  // A 100 x 80 point primary (scale 1, red, one green pixel) and a 60 x 40 display to its right at
  // scale 2 (blue, 120 x 80 pixels).
  std::vector<FrozenScreen> screens;
  void SetUp() override {
    QImage primary(100, 80, QImage::Format_RGB32);
    primary.fill(Qt::red);
    primary.setPixel(92, 60, qRgb(0, 255, 0));   // y-up y 19..20: rows are top first
    QImage second(120, 80, QImage::Format_RGB32);
    second.fill(Qt::blue);
    screens = {{QRectF(0, 0, 100, 80), 1.0, primary}, {QRectF(100, 0, 60, 40), 2.0, second}};
  }
};

TEST_F(Crop, AcrossTheSeamAtTheLargestScale) {
  const auto image = FrozenScreens::crop(QRectF(90, 10, 20, 20), screens);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), QSize(40, 40));
  EXPECT_EQ(image->format(), QImage::Format_RGB32);
  EXPECT_EQ(image->pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(image->pixel(39, 39), qRgb(0, 0, 255));
  EXPECT_EQ(image->pixel(4, 20), qRgb(0, 255, 0));
  EXPECT_EQ(image->pixel(5, 21), qRgb(0, 255, 0));
  EXPECT_EQ(image->pixel(6, 20), qRgb(255, 0, 0));
  EXPECT_EQ(image->pixel(4, 22), qRgb(255, 0, 0));
}

// A whole display is encoded straight from its frozen picture: no copy of a display's pixels
// per capture. A part of one is copied.
TEST_F(Crop, AWholeDisplayIsItsPictureAndAPartACopy) {
  const auto whole = FrozenScreens::crop(QRectF(0, 0, 100, 80), screens);
  ASSERT_TRUE(whole);
  EXPECT_EQ(std::as_const(*whole).constBits(), std::as_const(*screens[0].image).constBits());
  EXPECT_EQ(whole->pixel(92, 60), qRgb(0, 255, 0));
  const auto part = FrozenScreens::crop(QRectF(0, 0, 100, 79), screens);
  ASSERT_TRUE(part);
  EXPECT_NE(std::as_const(*part).constBits(), std::as_const(*screens[0].image).constBits());
  EXPECT_EQ(part->size(), QSize(100, 79));
  EXPECT_EQ(part->pixel(92, 59), qRgb(0, 255, 0));
}

TEST_F(Crop, DisplayWithoutPictureKeepsItsSlotAndLeavesItsPartTransparent) {
  screens[1].image.reset();
  const auto image = FrozenScreens::crop(QRectF(90, 10, 20, 20), screens);
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->hasAlphaChannel());
  EXPECT_EQ(image->pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(qAlpha(image->pixel(39, 39)), 0);
  // The primary's picture was never paired with the second display.
  EXPECT_EQ(qAlpha(image->pixel(21, 39)), 0);
}

TEST_F(Crop, FirstDisplayMissingDoesNotShiftTheOthers) {
  screens[0].image.reset();
  const auto image = FrozenScreens::crop(QRectF(100, 0, 60, 40), screens);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), QSize(120, 80));
  EXPECT_EQ(image->pixel(60, 40), qRgb(0, 0, 255));
}

TEST_F(Crop, PartsOnNoDisplayAreTransparentAndEmptyRectsAreRefused) {
  const auto image = FrozenScreens::crop(QRectF(150, 30, 20, 20), screens);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixel(0, 39), qRgb(0, 0, 255));
  EXPECT_EQ(qAlpha(image->pixel(39, 0)), 0);
  const auto empty = FrozenScreens::crop(QRectF(10, 10, 0, 5), screens);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().kind, CaptureError::Kind::EmptyRegion);
}

TEST(DarkenedGrey, HalfBrightGreyLevels) {
  QImage picture(600, 600, QImage::Format_RGB32);
  picture.fill(qRgb(200, 100, 50));
  picture.setPixel(599, 599, qRgb(255, 255, 255));
  const QImage grey = FrozenScreens::darkenedGrey(picture);
  const int level = qGray(qRgb(200, 100, 50)) / 2;
  EXPECT_EQ(grey.pixel(0, 0), qRgb(level, level, level));
  EXPECT_EQ(grey.pixel(599, 599), qRgb(127, 127, 127));

  // Every level of every channel, in rows whose length is no multiple of anything.
  QImage levels(259, 256, QImage::Format_RGB32);
  for (int y = 0; y < levels.height(); ++y)
    for (int x = 0; x < levels.width(); ++x)
      levels.setPixel(x, y, qRgb(x % 256, y, (x * 7 + y * 3) % 256));
  const QImage greyLevels = FrozenScreens::darkenedGrey(levels);
  int wrong = 0;
  for (int y = 0; y < levels.height(); ++y) {
    for (int x = 0; x < levels.width(); ++x) {
      const int expected = qGray(levels.pixel(x, y)) / 2;
      if (greyLevels.pixel(x, y) != qRgb(expected, expected, expected)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Straight into another image (a window's drawing memory): the rectangle clipped to both images,
// its corners kept paired, nothing outside it touched.
TEST(DarkenGreyInto, WritesOnlyTheClippedRectangleAtItsPlace) {
  QImage picture(40, 30, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x * 6, y * 8, 100));
  const auto grey = [&](int x, int y) {
    const int level = qGray(picture.pixel(x, y)) / 2;
    return qRgb(level, level, level);
  };
  struct Case {
    QRect source;
    QPoint at;
    QRect expectedTarget;  // where pixels land, in the 50 x 50 target
  };
  const Case cases[] = {
      {QRect(0, 0, 40, 30), QPoint(5, 5), QRect(5, 5, 40, 30)},
      {QRect(10, 10, 10, 5), QPoint(0, 0), QRect(0, 0, 10, 5)},
      {QRect(-5, -5, 20, 20), QPoint(0, 0), QRect(5, 5, 15, 15)},    // off the picture
      {QRect(0, 0, 40, 30), QPoint(30, 40), QRect(30, 40, 20, 10)},  // off the target
      {QRect(0, 0, 40, 30), QPoint(-10, -20), QRect(0, 0, 30, 10)},
      {QRect(50, 50, 5, 5), QPoint(0, 0), QRect()},
  };
  for (const Case &c : cases) {
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
      QImage target(50, 50, format);
      target.fill(qRgb(1, 2, 3));
      FrozenScreens::darkenGreyInto(picture, c.source, target, c.at);
      const QPoint shift = c.source.topLeft() - c.at;  // target to picture
      int wrong = 0;
      for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
          const QRgb expected =
              c.expectedTarget.contains(x, y) ? grey(x + shift.x(), y + shift.y()) : qRgb(1, 2, 3);
          if (target.pixel(x, y) != expected) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0) << "source " << c.source.x() << "," << c.source.y() << " at " << c.at.x()
                          << "," << c.at.y() << " format " << format;
    }
  }
}

// A display darkened in bands of rows by workers (as the selector paints): what one thread writes.
TEST(DarkenGreyInto, WorkersWriteWhatOneThreadWrites) {
  QImage picture(300, 500, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
  QImage alone(320, 520, QImage::Format_RGB32);
  alone.fill(qRgb(1, 2, 3));
  QImage together = alone.copy();
  const QRect source(-3, 7, 310, 480);
  FrozenScreens::darkenGreyInto(picture, source, alone, QPoint(10, 4));
  WorkerPool workers(2);
  FrozenScreens::darkenGreyInto(picture, source, together, QPoint(10, 4), &workers);
  EXPECT_EQ(together, alone);
  EXPECT_NE(alone.pixel(50, 450), qRgb(1, 2, 3));
  EXPECT_EQ(alone.pixel(5, 450), qRgb(1, 2, 3));
}

}  // namespace
}  // namespace vesk
