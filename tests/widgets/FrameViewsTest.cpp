#include "support/PixelSample.h"
#include "widgets/BlackWindow.h"
#include "widgets/NamedImage.h"
#include "widgets/StretchedImageView.h"
#include "widgets/TiledImageView.h"
#include "widgets/WhiteBackgroundView.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>

namespace vesk {
namespace {

using test::pixelNear;
using Slices = StretchedImageView::SliceWidths;

TEST(NineSlice, SourceRectsFollowTheSliceWidths) {
  const auto r = StretchedImageView::sliceSourceRects({30, 40}, Slices{10, 5, 8, 6});
  const std::array<QRectF, 9> expected = {
      QRectF(0, 30, 5, 10), QRectF(5, 30, 19, 10), QRectF(24, 30, 6, 10),
      QRectF(0, 8, 5, 22),  QRectF(5, 8, 19, 22),  QRectF(24, 8, 6, 22),
      QRectF(0, 0, 5, 8),   QRectF(5, 0, 19, 8),   QRectF(24, 0, 6, 8),
  };
  for (int i = 0; i < 9; ++i) EXPECT_EQ(r[i], expected[i]) << "slot " << i;
}

TEST(NineSlice, DestinationRectsStretchEdgesAndCentre) {
  const Slices s{10, 5, 8, 6};
  std::array<QSizeF, 9> sizes;
  const auto src = StretchedImageView::sliceSourceRects({30, 40}, s);
  for (int i = 0; i < 9; ++i) sizes[i] = src[i].size();
  const auto d = StretchedImageView::sliceDestinationRects({100, 60}, sizes, s);
  const std::array<QRectF, 9> expected = {
      QRectF(0, 50, 5, 10), QRectF(5, 50, 89, 10), QRectF(94, 50, 6, 10),
      QRectF(0, 8, 5, 42),  QRectF(5, 8, 89, 42),  QRectF(94, 8, 6, 42),
      QRectF(0, 0, 5, 8),   QRectF(5, 0, 89, 8),   QRectF(94, 0, 6, 8),
  };
  for (int i = 0; i < 9; ++i) EXPECT_EQ(d[i], expected[i]) << "slot " << i;
}

TEST(NineSlice, ViewOfTheImagesSizeDrawsEverySliceInPlace) {
  const Slices s{10, 5, 8, 6};
  const auto src = StretchedImageView::sliceSourceRects({30, 40}, s);
  std::array<QSizeF, 9> sizes;
  for (int i = 0; i < 9; ++i) sizes[i] = src[i].size();
  EXPECT_EQ(StretchedImageView::sliceDestinationRects({30, 40}, sizes, s), src);
}

// Strips wider than the image, or given as NaN or negative: no slice reaches past the image.
TEST(NineSlice, SlicesAreClippedToTheImage) {
  const QRectF image(0, 0, 12, 8);
  for (const Slices s : {Slices{20, 20, 20, 20}, Slices{5, 30, 2, 1}, Slices{NAN, 4, -6, INFINITY}}) {
    const auto r = StretchedImageView::sliceSourceRects(image.size(), s);
    for (int slot = 0; slot < 9; ++slot) {
      EXPECT_TRUE(r[slot].isEmpty() || image.contains(r[slot])) << "slot " << slot << " " << r[slot].x()
                                                                << "," << r[slot].y() << " "
                                                                << r[slot].width() << "x" << r[slot].height();
    }
  }
  // Wide strips: the corners share the image between them.
  const auto wide = StretchedImageView::sliceSourceRects(image.size(), Slices{20, 20, 20, 20});
  EXPECT_EQ(wide[StretchedImageView::TopLeft], image);
  EXPECT_TRUE(wide[StretchedImageView::Centre].isEmpty());
}

TEST(NineSlice, ImageSmallerThanItsBordersLeavesTheMiddleSlotsEmpty) {
  const auto r = StretchedImageView::sliceSourceRects({12, 12}, Slices{});
  for (int slot : {1, 3, 4, 5, 7}) EXPECT_TRUE(r[slot].isEmpty()) << slot;
  for (int slot : {0, 2, 6, 8}) EXPECT_EQ(r[slot].size(), QSizeF(10, 10)) << slot;
}

// 30 x 30 source: red corners, green edges, blue centre (10-point slices).
QImage regionImage() {
  QImage image(30, 30, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) {
      const bool midX = x >= 10 && x < 20;
      const bool midY = y >= 10 && y < 20;
      image.setPixelColor(x, y, midX && midY ? Qt::blue : (midX || midY) ? Qt::green : Qt::red);
    }
  }
  return image;
}

QImage render(QWidget &w) { return w.grab().toImage(); }

TEST(StretchedImageViewRender, CornersKeepTheirSizeEdgesAndCentreStretch) {
  StretchedImageView view;
  view.resize(100, 80);
  view.setSliceTop(10, 10, 10, 10);
  view.setTheImage(regionImage());
  const QImage shot = render(view);
  EXPECT_TRUE(pixelNear(shot, 2, 2, Qt::red));
  EXPECT_TRUE(pixelNear(shot, 97, 77, Qt::red));
  EXPECT_TRUE(pixelNear(shot, 50, 2, Qt::green));
  EXPECT_TRUE(pixelNear(shot, 2, 40, Qt::green));
  EXPECT_TRUE(pixelNear(shot, 50, 40, Qt::blue));
  EXPECT_TRUE(pixelNear(shot, 12, 12, Qt::blue));
  EXPECT_TRUE(pixelNear(shot, 8, 8, Qt::red));
}

TEST(StretchedImageViewRender, HiddenMiddleLeavesTheCentreTransparent) {
  StretchedImageView view;
  view.setAttribute(Qt::WA_TranslucentBackground);
  view.resize(100, 80);
  view.setTheImage(regionImage());
  view.setShowMiddle(StretchedImageView::Middle::Hidden);
  QImage shot(100, 80, QImage::Format_ARGB32_Premultiplied);
  shot.fill(Qt::transparent);
  view.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_TRUE(pixelNear(shot, 50, 40, QColor(0, 0, 0, 0)));
  EXPECT_TRUE(pixelNear(shot, 50, 2, Qt::green));
}

TEST(StretchedImageViewRender, NewSliceWidthsCutTheNextImage) {
  StretchedImageView view;
  view.resize(80, 80);
  view.setTheImage(regionImage());
  EXPECT_TRUE(pixelNear(render(view), 14, 14, Qt::blue));  // centre of 10-point slices
  view.setSliceTop(2, 2, 2, 2);
  view.setTheImage(regionImage());
  // Now the centre slice is most of the image, stretched: its red corner lands there.
  EXPECT_TRUE(pixelNear(render(view), 14, 14, Qt::red));
}

TEST(StretchedImageViewRender, StripsWiderThanTheImageDrawOnlyTheImage) {
  StretchedImageView view;
  view.setAttribute(Qt::WA_TranslucentBackground);
  view.resize(100, 80);
  view.setSliceTop(1e6, 1e6, 1e6, 1e6);  // each far wider than the 30-point image
  view.setTheImage(regionImage());
  QImage shot(100, 80, QImage::Format_ARGB32_Premultiplied);
  shot.fill(Qt::transparent);
  view.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
  // Each corner is the whole image at its own size (not a slice of a million points, mostly
  // beyond the image, that cannot even be allocated).
  EXPECT_TRUE(pixelNear(shot, 2, 2, Qt::red));
  EXPECT_TRUE(pixelNear(shot, 15, 15, Qt::blue));
  EXPECT_TRUE(pixelNear(shot, 27, 2, Qt::red));
}

TEST(StretchedImageViewRender, NoImageDrawsNothing) {
  StretchedImageView view;
  view.setAttribute(Qt::WA_TranslucentBackground);
  view.resize(20, 20);
  view.setTheImage(regionImage());
  view.setTheImage(QImage());
  QImage shot(20, 20, QImage::Format_ARGB32_Premultiplied);
  shot.fill(Qt::transparent);
  view.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_TRUE(pixelNear(shot, 3, 3, QColor(0, 0, 0, 0)));
}

// A frame under other widgets in a 100 x 80 panel: what an opaque widget above it covers (here
// 30..69 x 20..59) is left unpainted, anything else is drawn as ever.
struct CoverCase {
  const char *name;
  bool coverAbove;      // stacked over the frame, not under it
  bool coverOpaque;     // paints every pixel (Qt::WA_OpaquePaintEvent)
  bool insideHolder;    // a child of a see-through sibling, as a canvas in the shadow view
  bool coverShown;
  bool framePaintsUnderCover;
};

void PrintTo(const CoverCase &c, std::ostream *os) { *os << c.name; }

class FrameUnderCover : public ::testing::TestWithParam<CoverCase> {};

TEST_P(FrameUnderCover, PaintsOnlyWhatOpaqueWidgetsAboveLeaveInSight) {
  const CoverCase c = GetParam();
  QWidget panel;
  panel.resize(100, 80);
  auto *frame = new StretchedImageView(&panel);
  frame->setGeometry(panel.rect());
  frame->setTheImage(regionImage());
  auto *holder = new QWidget(&panel);
  holder->setGeometry(panel.rect());
  auto *cover = new QWidget(c.insideHolder ? holder : &panel);
  cover->setGeometry(30, 20, 40, 40);
  cover->setAttribute(Qt::WA_OpaquePaintEvent, c.coverOpaque);
  cover->setVisible(c.coverShown);
  if (c.coverAbove) frame->lower(); else (c.insideHolder ? holder : cover)->lower();
  QImage shot(100, 80, QImage::Format_ARGB32_Premultiplied);
  shot.fill(Qt::magenta);
  frame->render(&shot, QPoint(), QRegion(), {});
  EXPECT_EQ(!pixelNear(shot, 50, 40, Qt::magenta), c.framePaintsUnderCover) << c.name;
  EXPECT_TRUE(pixelNear(shot, 50, 40, Qt::blue) || !c.framePaintsUnderCover) << c.name;
  // Beside the cover the frame is drawn in every case.
  EXPECT_TRUE(pixelNear(shot, 20, 40, Qt::blue)) << c.name;
  EXPECT_TRUE(pixelNear(shot, 2, 2, Qt::red)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    StretchedImageViewRender, FrameUnderCover,
    ::testing::Values(CoverCase{"opaque sibling above", true, true, false, true, false},
                      CoverCase{"opaque child of a sibling above", true, true, true, true, false},
                      CoverCase{"opaque sibling below", false, true, false, true, true},
                      CoverCase{"see-through sibling above", true, false, false, true, true},
                      CoverCase{"hidden opaque sibling above", true, true, false, false, true},
                      CoverCase{"hidden opaque child above", true, true, true, false, true}),
    [](const ::testing::TestParamInfo<CoverCase> &info) {
      std::string name = info.param.name;
      for (char &ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST(BlackWindowRender, BlackbackFramesTheWindow) {
  ASSERT_FALSE(NamedImage::load(QStringLiteral("blackback")).isNull());
  BlackWindow window(QRectF(100, 100, 200, 120));
  EXPECT_EQ(window.objectName(), QStringLiteral("BlackWindow"));
  const QImage shot = render(window);
  ASSERT_EQ(shot.size(), QSize(200, 120));
  // Translucent black inside, clear beyond the rounded corner, a faint light rim.
  EXPECT_TRUE(pixelNear(shot, 100, 60, QColor(0, 0, 0, 199), 4));
  EXPECT_TRUE(pixelNear(shot, 0, 0, QColor(0, 0, 0, 0), 4));
  EXPECT_GT(shot.pixelColor(100, 0).red(), 20);
}

TEST(TiledImageView, TilesCoverTheFrameColumnByColumn) {
  const auto tiles = TiledImageView::tileOrigins({10, 10}, {25, 25}, 0, 0);
  const std::vector<QPointF> expected = {{0, 0},  {0, 10},  {0, 20},  {10, 0}, {10, 10},
                                         {10, 20}, {20, 0}, {20, 10}, {20, 20}};
  EXPECT_EQ(tiles, expected);
}

TEST(TiledImageView, OffsetsTruncateTowardZero) {
  const auto tiles = TiledImageView::tileOrigins({10, 10}, {15, 15}, 2.7, -2.7);
  ASSERT_FALSE(tiles.empty());
  EXPECT_EQ(tiles.front(), QPointF(2, -2));
  // Every column starts again at the vertical offset.
  EXPECT_EQ(tiles, (std::vector<QPointF>{{2, -2}, {2, 8}, {12, -2}, {12, 8}}));
}

TEST(TiledImageView, ImageWithoutAreaOrNonFiniteOffsetDrawsNothing) {
  EXPECT_TRUE(TiledImageView::tileOrigins({0, 10}, {50, 50}, 0, 0).empty());
  EXPECT_TRUE(TiledImageView::tileOrigins({10, 0}, {50, 50}, 0, 0).empty());
  EXPECT_TRUE(TiledImageView::tileOrigins({10, 10}, {50, 50}, -INFINITY, 0).empty());
  EXPECT_TRUE(TiledImageView::tileOrigins({10, 10}, {50, 50}, 0, NAN).empty());
}

// Stepping by a truncated sub-point size would never advance; the walk ends anyway.
TEST(TiledImageView, ImageSmallerThanAPixelStillEnds) {
  const auto tiles = TiledImageView::tileOrigins({0.5, 0.25}, {3, 2}, -1.5, 0);
  EXPECT_EQ(tiles.size(), 3u * 2u);  // x 0, 1, 2 (the tile at -1 ends before the view); y 0, 1
  EXPECT_EQ(tiles.front(), QPointF(0, 0));
}

// The walk as it reads, one step at a time from the offset, keeping the tiles that reach the view:
// the reference for the listing that skips the steps below the view.
std::vector<QPointF> walkedTiles(QSizeF image, QSizeF frame, double xOffset, double yOffset) {
  const auto next = [](double p, double step) {
    const double n = std::trunc(p + step);
    return n > p ? n : p + 1;
  };
  std::vector<QPointF> out;
  for (double x = std::trunc(xOffset); x < frame.width(); x = next(x, image.width()))
    for (double y = std::trunc(yOffset); y < frame.height(); y = next(y, image.height()))
      if (x + image.width() > 0 && y + image.height() > 0) out.emplace_back(x, y);
  return out;
}

struct TileCase {
  QSizeF image;
  double xOffset, yOffset;
};

class TilesBelowTheView : public ::testing::TestWithParam<TileCase> {};

TEST_P(TilesBelowTheView, OnlyTilesThatReachTheViewAreListed) {
  const TileCase c = GetParam();
  const QSizeF frame(40, 30);
  const auto tiles = TiledImageView::tileOrigins(c.image, frame, c.xOffset, c.yOffset);
  EXPECT_EQ(tiles, walkedTiles(c.image, frame, c.xOffset, c.yOffset));
  ASSERT_FALSE(tiles.empty());
  EXPECT_GT(tiles.front().x() + c.image.width(), 0);
  EXPECT_GT(tiles.front().y() + c.image.height(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, TilesBelowTheView,
                         ::testing::Values(TileCase{{10, 10}, -37.3, -2.7}, TileCase{{10, 10}, -10, -20},
                                           TileCase{{3.5, 7.25}, -101.9, -64}, TileCase{{0.5, 0.75}, -9.5, -3},
                                           TileCase{{16, 16}, 5, -1000.5}, TileCase{{12.5, 9}, -5000, 7}));

// The film strips' offsets grow without end: a far offset lists the few tiles in view, at once.
TEST(TiledImageView, FarNegativeOffsetListsOnlyTheTilesInView) {
  const auto far = TiledImageView::tileOrigins({10, 16}, {40, 30}, -1e5, -1e9);
  EXPECT_EQ(far, TiledImageView::tileOrigins({10, 16}, {40, 30}, 0, 0));  // whole periods away
  // Steps of ceil(3.5) = 4 below the view: -1e9 - 1 is -1 whole periods away; -1e15, 0.
  const auto odd = TiledImageView::tileOrigins({3.5, 16}, {40, 30}, -1e9 - 1, -1e15);
  EXPECT_EQ(odd, TiledImageView::tileOrigins({3.5, 16}, {40, 30}, -1, 0));
  EXPECT_EQ(odd.size(), 14u * 2u);  // columns -1, 2, 5, ... 38; rows 0, 16
  EXPECT_TRUE(TiledImageView::tileOrigins({10, 16}, {40, 30}, 1e9, 0).empty());
}

TEST(TiledImageViewRender, RepeatsTheImageFromTheOffset) {
  // A 10 x 10 tile, red in its lower half (y up), blue above.
  QImage tile(10, 10, QImage::Format_ARGB32_Premultiplied);
  tile.fill(Qt::blue);
  QPainter(&tile).fillRect(0, 5, 10, 5, Qt::red);
  TiledImageView view;
  view.resize(30, 30);
  view.setImage(tile);
  view.setYOffset(-5);  // moves every tile down by 5: the view's bottom row starts with blue
  const QImage shot = render(view);
  EXPECT_TRUE(pixelNear(shot, 15, 29, Qt::blue));
  EXPECT_TRUE(pixelNear(shot, 15, 24, Qt::red));
  EXPECT_TRUE(pixelNear(shot, 25, 19, Qt::blue));
}

TEST(WhiteBackgroundViewRender, WhiteBoxBlackBorder) {
  WhiteBackgroundView view;
  view.resize(40, 30);
  const QImage shot = render(view);
  EXPECT_TRUE(pixelNear(shot, 20, 15, Qt::white));
  EXPECT_TRUE(pixelNear(shot, 0, 15, Qt::black));
  EXPECT_TRUE(pixelNear(shot, 39, 29, Qt::black));
}

}  // namespace
}  // namespace vesk
