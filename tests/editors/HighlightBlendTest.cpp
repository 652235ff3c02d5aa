// The highlighter's blend, computed per pixel, read back from the flattened PNG.
#include <gtest/gtest.h>

#include "GraphicFixtures.h"
#include "editors/render/CanvasRenderer.h"
#include "editors/render/CapturePngWriter.h"
#include "editors/render/HighlightBlend.h"

#include <QColorSpace>
#include <QImageReader>
#include <QTemporaryDir>

namespace vesk {
namespace {

using test::ModelFixture;
using Hilite = HVNEditorGraphicHilite;

const QColor kYellow(255, 255, 0);
const QColor kGreen(0, 255, 0);

// Worked example with white under yellow: blue is 255 × 0.2 + 0.8 × max(0, 0 + 1 − 1) = 51, and
// red is 51 + 0.8 × 255 = 255. With green over (255, 255, 51), blue is 51 × 0.2 = 10.2, rounded to
// 10.
TEST(HighlightBlendTest, PlusDarkerOfOnePixel) {
  struct Case {
    QRgb under;
    QRgb color;
    QRgb expected;
  };
  // Over an opaque pixel: d (1 - 0.8) + 0.8 max(0, S + D - 1), per channel, rounded.
  for (const Case &c : {Case{qRgb(255, 255, 255), qRgb(255, 255, 0), qRgb(255, 255, 51)},
                        Case{qRgb(0, 0, 0), qRgb(255, 255, 0), qRgb(0, 0, 0)},
                        Case{qRgb(255, 255, 51), qRgb(0, 255, 0), qRgb(51, 255, 10)},
                        Case{qRgb(100, 150, 200), qRgb(255, 255, 0), qRgb(100, 150, 40)}}) {
    // The result must match exactly, so the rounding is part of what is tested.
    EXPECT_EQ(HighlightBlend::plusDarker(c.under, c.color, 0.8), c.expected)
        << std::hex << c.under << " under " << c.color;
  }
  // Over nothing the colour is laid on at 80 %.
  EXPECT_EQ(HighlightBlend::plusDarker(qRgba(0, 0, 0, 0), qRgb(255, 255, 0), 0.8), qRgba(204, 204, 0, 204));
}

// Each test gets a fresh model and temporary directory. The image is read back from the written
// file, not taken from memory.
class FlattenedHighlights : public ::testing::Test {
 protected:
  // Flattened through the same path as the screen, written as PNG and read back.
  QImage flattenedPng() {
    const QString path = dir.filePath("flat.png");
    const auto written = CapturePngWriter::write(CanvasRenderer::flatten(f.model), path);
    EXPECT_TRUE(written.has_value());
    QImageReader reader(path);
    EXPECT_EQ(QString(reader.format()), "png");
    // Converting to RGB32 makes the pixel comparisons ignore alpha.
    return reader.read().convertToFormat(QImage::Format_RGB32);
  }
  ModelFixture f;
  QTemporaryDir dir;
};

// Two yellow boxes overlap around (100, 60) and still give the single-yellow value. Green over
// yellow gives the same (51, 255, 10) as the one-pixel case, and a box's right edge at 120 is
// exclusive.
TEST_F(FlattenedHighlights, OverlapsOfOneColourAreNotDarkenedTwiceAndOfTwoColoursAre) {
  f.add<Hilite>({20, 20}, {120, 80}, ModelFixture::options(kYellow));
  f.add<Hilite>({80, 40}, {180, 100}, ModelFixture::options(kYellow));
  f.add<Hilite>({200, 20}, {300, 80}, ModelFixture::options(kYellow));
  f.add<Hilite>({260, 40}, {360, 100}, ModelFixture::options(kGreen));
  const QImage png = flattenedPng();
  // The size is the fixture's default capture, white where nothing is drawn.
  ASSERT_EQ(png.size(), QSize(400, 300));
  EXPECT_EQ(png.pixel(50, 30), qRgb(255, 255, 51));    // yellow alone
  EXPECT_EQ(png.pixel(100, 60), qRgb(255, 255, 51));   // yellow over yellow: the same
  EXPECT_EQ(png.pixel(150, 90), qRgb(255, 255, 51));
  EXPECT_EQ(png.pixel(280, 60), qRgb(51, 255, 10));    // green over yellow: darker
  EXPECT_EQ(png.pixel(340, 90), qRgb(51, 255, 51));    // green alone
  EXPECT_EQ(png.pixel(10, 10), qRgb(255, 255, 255));   // outside
  EXPECT_EQ(png.pixel(119, 30), qRgb(255, 255, 51));   // the first box ends at 120
  EXPECT_EQ(png.pixel(120, 30), qRgb(255, 255, 255));
}

// Over the base colour (100, 150, 200), yellow leaves (100, 150, 40) as in the one-pixel case.
// (50, 62) lies 2 below the box's bottom edge at 60 and keeps the base colour.
TEST_F(FlattenedHighlights, AHighlightDarkensTheCaptureBeneathAndCastsNoShadow) {
  ModelFixture blue(QSize(200, 100), QColor(100, 150, 200));
  blue.add<Hilite>({20, 20}, {120, 60}, ModelFixture::options(kYellow, 3, true));
  const QImage flat = CanvasRenderer::flatten(blue.model).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(flat.pixel(50, 40), qRgb(100, 150, 40));
  EXPECT_EQ(flat.pixel(50, 62), qRgb(100, 150, 200));  // no shadow under it
}

// The buffer is drawn once in full. After the upper highlight moves, only the union of its old and
// new extents is redrawn. The result must equal a fresh flatten, so the lower highlight's part
// under the old position has to be redrawn too.
TEST_F(FlattenedHighlights, MovingTheUpperHighlightRedrawsTheOverlapBeneath) {
  f.add<Hilite>({20, 20}, {120, 80}, ModelFixture::options(kYellow));
  auto upper = f.add<Hilite>({80, 40}, {180, 100}, ModelFixture::options(kYellow));
  QImage buffer(400, 300, QImage::Format_ARGB32_Premultiplied);
  // The buffer is given sRGB so that it compares equal to the flattened image once that is
  // converted to the buffer's format.
  buffer.setColorSpace(QColorSpace::SRgb);
  CanvasRenderer::render(buffer, {0, 0}, buffer.rect(), f.model);
  const QRectF before = upper->drawingExtent();
  upper->moveBy({200, 150});
  CanvasRenderer::render(buffer, {0, 0}, before.united(upper->drawingExtent()).toAlignedRect(), f.model);
  EXPECT_EQ(buffer, CanvasRenderer::flatten(f.model).convertToFormat(buffer.format()));
}

}  // namespace
}  // namespace vesk
