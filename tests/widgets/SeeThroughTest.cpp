#include "support/Wait.h"
#include "widgets/BlackWindow.h"
#include "widgets/MAAttachedWindow.h"
#include "widgets/SeeThrough.h"
#include "widgets/TooltipManager.h"
#include "widgets/TooltipView.h"

#include <QPainter>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace vesk {
namespace {

// Each test decides which look the see-through windows take, as on an X server with or without a
// compositing manager, and leaves the decision to the X server again afterwards.
class SeeThroughTest : public ::testing::Test {
 protected:
  void TearDown() override { SeeThrough::forceMode(std::nullopt); }
};

TEST_F(SeeThroughTest, ShapeOfAnImageIsItsPixelsOfAQuarterAlphaOrMore) {
  QImage image(10, 6, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  image.setPixelColor(1, 1, QColor(0, 0, 0, SeeThrough::kShapeAlpha));
  image.setPixelColor(2, 1, QColor(0, 0, 0, SeeThrough::kShapeAlpha - 1));
  QPainter(&image).fillRect(4, 2, 5, 3, QColor(255, 0, 0, 200));
  // Painted windows come premultiplied and are read in place; other formats are converted.
  for (const QImage::Format format :
       {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBA8888}) {
    const QRegion shape = SeeThrough::shapeOfImage(image.convertToFormat(format));
    EXPECT_TRUE(shape.contains(QPoint(1, 1))) << format;
    EXPECT_FALSE(shape.contains(QPoint(2, 1))) << format;
    EXPECT_EQ(shape.boundingRect(), QRect(1, 1, 8, 4)) << format;
    EXPECT_EQ(shape - QRegion(1, 1, 1, 1), QRegion(4, 2, 5, 3)) << format;
  }
  QImage clear(4, 4, QImage::Format_ARGB32);
  clear.fill(Qt::transparent);
  EXPECT_TRUE(SeeThrough::shapeOfImage(clear).isEmpty());
  EXPECT_TRUE(SeeThrough::shapeOfImage(QImage()).isEmpty());
}

TEST_F(SeeThroughTest, OffX11WindowsBlendAsTranslucent) {
  BorderlessWindow window(QRectF(10, 10, 40, 30));
  EXPECT_EQ(SeeThrough::modeFor(window), SeeThroughMode::Translucent);  // offscreen always blends
  SeeThrough::forceMode(SeeThroughMode::ShapeClipped);
  EXPECT_EQ(SeeThrough::modeFor(window), SeeThroughMode::ShapeClipped);
}

// A see-through window of each kind, and two points in it (Qt coordinates): one it paints, one it
// leaves clear.
struct Kind {
  const char *name;
  std::function<std::unique_ptr<BorderlessWindow>()> make;
  QPoint painted;
  QPoint clear;
};

std::unique_ptr<BorderlessWindow> attachedBelow() {
  auto *view = new QWidget;
  view->resize(100, 50);
  return std::make_unique<MAAttachedWindow>(*view, QPointF(300, 400), nullptr, AttachedSide::Below, 0);
}

std::vector<Kind> kinds() {
  return {
      // 104 x 70: the arrow's room is the top 16 rows; beside the arrow nothing is painted.
      {"attached window", attachedBelow, QPoint(52, 44), QPoint(5, 5)},
      // The black window's art has rounded corners.
      {"black window", [] { return std::make_unique<BlackWindow>(QRectF(100, 100, 200, 120)); },
       QPoint(100, 60), QPoint(0, 0)},
  };
}

class SeeThroughKinds : public SeeThroughTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(SeeThroughKinds, WithoutACompositorTheWindowIsClippedToWhatItPaints) {
  const Kind &kind = GetParam();
  SeeThrough::forceMode(SeeThroughMode::ShapeClipped);
  const auto window = kind.make();
  window->show();
  EXPECT_EQ(window->seeThroughMode(), SeeThroughMode::ShapeClipped);
  const QRegion mask = window->mask();
  EXPECT_TRUE(mask.contains(kind.painted)) << kind.name;
  EXPECT_FALSE(mask.contains(kind.clear)) << kind.name;
}

TEST_P(SeeThroughKinds, WithACompositorTheWindowIsNotClipped) {
  const Kind &kind = GetParam();
  SeeThrough::forceMode(SeeThroughMode::ShapeClipped);
  const auto window = kind.make();
  window->show();
  ASSERT_FALSE(window->mask().isEmpty());
  window->hide();
  SeeThrough::forceMode(SeeThroughMode::Translucent);  // a compositing manager came meanwhile
  window->show();
  EXPECT_EQ(window->seeThroughMode(), SeeThroughMode::Translucent);
  EXPECT_TRUE(window->mask().isEmpty()) << kind.name;
}

INSTANTIATE_TEST_SUITE_P(Windows, SeeThroughKinds, ::testing::ValuesIn(kinds()));

TEST_F(SeeThroughTest, OpaqueWindowsAreNeverClipped) {
  SeeThrough::forceMode(SeeThroughMode::ShapeClipped);
  BorderlessWindow window(QRectF(10, 10, 40, 30));
  window.makeTransparent(BorderlessWindow::Transparency::Opaque);
  window.show();
  EXPECT_TRUE(window.mask().isEmpty());
}

// The mask follows the content: a tooltip with a longer text grows its shape at the next repaint,
// and a window that paints nothing shows nothing (an empty mask would show all of it).
TEST_F(SeeThroughTest, ShapeFollowsTheContent) {
  SeeThrough::forceMode(SeeThroughMode::ShapeClipped);
  // A tooltip window as its manager makes it (without the manager's poll, which would hide it).
  BorderlessWindow window(QRectF(200, 300, 200, 100), QStringLiteral("TooltipView"));
  window.makeTransparent(BorderlessWindow::Transparency::Transparent);
  auto *tooltip = new TooltipView(&window);
  TooltipView &view = *tooltip;
  view.setTextAttributes(TooltipManager::defaultAttributes());
  view.setTooltipStyle(TooltipView::Style::Plate);
  view.setShowTooltip();
  view.setPoint(QPointF(400, 300));
  view.setTitle(QStringLiteral("Hi"));
  view.showTooltipWindow();
  ASSERT_TRUE(window.isVisible());
  const int shortWidth = window.mask().boundingRect().width();
  EXPECT_GT(shortWidth, 10);
  EXPECT_TRUE(window.mask().contains(QPoint(window.width() / 2, window.height() / 2)));

  view.setTitle(QStringLiteral("A much longer tooltip text"));
  view.refresh();
  EXPECT_TRUE(vesk::test::waitUntil([&] { return window.mask().boundingRect().width() > 3 * shortWidth; }, 2000));

  view.setTitle(std::nullopt);  // nothing to draw
  view.update();
  EXPECT_TRUE(vesk::test::waitUntil([&] { return !window.mask().intersects(window.rect()); }, 2000));
  EXPECT_FALSE(window.mask().isEmpty());
}

// A see-through window that paints a white plate `inset` in from its edges, its paints counted.
class FramePlate : public BorderlessWindow {
 public:
  using BorderlessWindow::BorderlessWindow;
  int paints = 0;
  int inset = 5;

 protected:
  void paintEvent(QPaintEvent *) override {
    ++paints;
    QPainter(this).fillRect(rect().adjusted(inset, inset, -inset, -inset), Qt::white);
  }
};

// A window whose outline is its frame: a content repaint costs one paint, not a render of the
// whole window to find the shape; a resize or a new child finds the shape again.
TEST_F(SeeThroughTest, AFrameShapedWindowFindsItsShapeOnlyWhenItsOutlineMayChange) {
  SeeThrough::forceMode(SeeThroughMode::ShapeClipped);
  FramePlate window(QRectF(10, 10, 100, 80));
  window.makeTransparent(BorderlessWindow::Transparency::Transparent);
  window.setShapeSource(BorderlessWindow::ShapeSource::Frame);
  window.show();
  ASSERT_TRUE(vesk::test::waitUntil([&] { return window.mask().contains(QPoint(50, 40)); }, 2000));
  EXPECT_FALSE(window.mask().contains(QPoint(2, 2)));

  window.inset = 0;  // a content change that the frame does not announce
  const int before = window.paints;
  window.update();
  ASSERT_TRUE(vesk::test::waitUntil([&] { return window.paints > before; }, 2000));
  // A repaint the paint itself asked for would be queued by now.
  ASSERT_TRUE(vesk::test::waitForQueuedCalls());
  EXPECT_EQ(window.paints, before + 1);
  EXPECT_FALSE(window.mask().contains(QPoint(2, 2)));

  window.resize(120, 90);
  EXPECT_TRUE(vesk::test::waitUntil([&] { return window.mask().contains(QPoint(2, 2)); }, 2000));
}

// A hidden window's shape found ahead of its showing (the editor's, a render of its frame at 4K and
// more) is the one it shows with: the showing renders nothing again.
TEST_F(SeeThroughTest, AShapeReadiedWhileHiddenIsNotFoundAgainAtTheShowing) {
  SeeThrough::forceMode(SeeThroughMode::ShapeClipped);
  FramePlate window(QRectF(10, 10, 100, 80));   // sized while hidden, as the editor is
  window.makeTransparent(BorderlessWindow::Transparency::Transparent);
  window.setShapeSource(BorderlessWindow::ShapeSource::Frame);
  window.readyShapeForShowing();
  EXPECT_EQ(window.paints, 1);
  const QRegion readied = window.mask();
  EXPECT_TRUE(readied.contains(QPoint(50, 40)));
  EXPECT_FALSE(readied.contains(QPoint(2, 2)));
  window.show();
  EXPECT_EQ(window.paints, 1);
  EXPECT_EQ(window.mask(), readied);
}

// A window around a large opaque child (the editor's canvas) finds its shape without painting that
// child, whose place is shape as it stands: the same shape as the whole window rendered.
TEST_F(SeeThroughTest, OpaqueChildrenAreShapeWithoutBeingRendered) {
  class Plate : public QWidget {
   public:
    explicit Plate(QWidget *parent = nullptr) : QWidget(parent) {}

   protected:
    void paintEvent(QPaintEvent *) override {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setBrush(Qt::white);
      painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 12, 12);
    }
  };
  class Canvas : public QWidget {
   public:
    explicit Canvas(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
    int paints = 0;

   protected:
    void paintEvent(QPaintEvent *) override {
      ++paints;
      QPainter(this).fillRect(rect(), Qt::blue);
    }
  };
  BorderlessWindow window(QRectF(10, 10, 300, 200));
  window.makeTransparent(BorderlessWindow::Transparency::Transparent);
  auto *plate = new Plate(&window);
  plate->setGeometry(window.rect());
  auto *clipper = new QWidget(plate);
  clipper->setGeometry(20, 30, 200, 100);
  auto *canvas = new Canvas(clipper);
  canvas->setGeometry(-10, 10, 400, 300);  // clipped by its parent on three sides

  const QRegion shape = SeeThrough::paintedShape(window);
  EXPECT_EQ(canvas->paints, 0);
  QImage whole(window.size(), QImage::Format_ARGB32_Premultiplied);
  whole.fill(Qt::transparent);
  window.render(&whole, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::IgnoreMask);
  EXPECT_GT(canvas->paints, 0);
  EXPECT_EQ(shape, SeeThrough::shapeOfImage(whole));
  EXPECT_FALSE(shape.contains(QPoint(1, 1)));
  EXPECT_TRUE(shape.contains(QPoint(150, 100)));
}

}  // namespace
}  // namespace vesk
