#include "widgets/TooltipManager.h"
#include "widgets/TooltipView.h"

#include "support/PixelSample.h"

#include <QFontDatabase>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace vesk {
namespace {

using test::pixelNear;


QImage render(TooltipView &view) {
  QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  view.render(&image);
  return image.convertToFormat(QImage::Format_ARGB32);
}

TEST(TooltipViewLayout, DirectionPlacesTheWindow) {
  TooltipView view;
  view.setTextAttributes(TooltipManager::defaultAttributes());
  view.setPoint(QPointF(500, 400));
  view.setXDir(0, -1);
  TooltipLayout l = view.layoutFor(QStringLiteral("Capture"), QRectF());
  EXPECT_DOUBLE_EQ(l.frame.center().x(), 500);
  EXPECT_DOUBLE_EQ(l.frame.y() + l.frame.height(), 400);  // hangs below the anchor
  EXPECT_DOUBLE_EQ(l.frame.width(), l.textSize.width() + 6);
  view.setXDir(-1, 1);
  l = view.layoutFor(QStringLiteral("Capture"), QRectF());
  EXPECT_DOUBLE_EQ(l.frame.x() + l.frame.width(), 500);
  EXPECT_DOUBLE_EQ(l.frame.y(), 400);

  view.setTooltipStyle(TooltipView::Style::Plate);
  const TooltipLayout plate = view.layoutFor(QStringLiteral("Capture"), QRectF());
  EXPECT_DOUBLE_EQ(plate.frame.width(), l.frame.width() + 12);
  EXPECT_EQ(plate.textOrigin, QPointF(9, 3));
}

TEST(TooltipViewLayout, BubbleOpensLeftNearTheRightEdge) {
  TooltipView view;
  view.setTextAttributes(TooltipManager::defaultAttributes());
  view.setBubbleWidth(150);
  view.setXDir(1, 1);
  const QRectF screen(0, 0, 1000, 800);
  view.setPoint(QPointF(300, 400));
  const TooltipLayout right = view.layoutFor(QStringLiteral("Your email address"), screen);
  EXPECT_EQ(right.bubbleXDir, 1);
  EXPECT_DOUBLE_EQ(right.frame.x(), 300);
  EXPECT_DOUBLE_EQ(right.frame.y(), 405);
  view.setPoint(QPointF(950, 400));
  const TooltipLayout left = view.layoutFor(QStringLiteral("Your email address"), screen);
  EXPECT_EQ(left.bubbleXDir, -1);
  EXPECT_DOUBLE_EQ(left.frame.x(), 950 - left.frame.width() - 30);
  EXPECT_DOUBLE_EQ(left.frame.width(), left.textSize.width() + 50);
}

TEST(TooltipViewLayout, BubblePathSpikeOnTheNamedSide) {
  const QRectF q(0, 0, 100, 60);  // K = (10, 10, 80, 40), mid (50, 30)
  QPainterPath left, right, none;
  TooltipView::appendToBezierPath(left, q, 8, 180, 8);
  TooltipView::appendToBezierPath(right, q, 8, 0, 8);
  TooltipView::appendToBezierPath(none, q, 8, 45, 8);
  EXPECT_TRUE(left.contains(QPointF(4, 30)));
  EXPECT_FALSE(right.contains(QPointF(4, 30)));
  EXPECT_TRUE(right.contains(QPointF(96, 30)));
  EXPECT_EQ(none.boundingRect(), QRectF(10, 10, 80, 40));
  // A tip sent past the straight part of its side still reaches where it is sent: the bubble of a
  // field whose neighbours pushed its body away points at the field all the same.
  QPainterPath shifted;
  TooltipView::appendToBezierPath(shifted, q, 8, 180, 8, 40);
  EXPECT_TRUE(shifted.contains(QPointF(7, 46)));  // between the base on the side and the tip (2, 70)
  EXPECT_FALSE(left.contains(QPointF(7, 46)));
  EXPECT_EQ(shifted.boundingRect().bottom(), 70);
  QPainterPath empty;
  TooltipView::appendToBezierPath(empty, QRectF(0, 0, 0, 10), 8, 0, 8);
  EXPECT_TRUE(empty.isEmpty());
}

TEST(TooltipViewRender, PlateIsTranslucentBlack) {
  TooltipView view;
  view.setTextAttributes(TooltipManager::defaultAttributes());
  view.setTooltipStyle(TooltipView::Style::Plate);
  view.setShowTooltip();
  view.setTitle(QStringLiteral("History"));
  view.refresh();
  const QImage image = render(view);
  const int h = image.height();
  // Left end of the plate, away from the text (which starts 9 in): black at alpha 0.3.
  EXPECT_TRUE(pixelNear(image, h / 2 - 2, h / 2, QColor(0, 0, 0, 77), 3));
  EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);  // the round end leaves the corner empty
}

TEST(TooltipViewRender, PlainTextInItsColour) {
  TooltipView view;
  view.setTextAttributes(TooltipManager::defaultAttributes());
  view.setShowTooltip();
  view.setTitle(QStringLiteral("HHHH"));
  view.refresh();
  const QImage image = render(view);
  int textPixels = 0, glowPixels = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.alpha() > 250 && std::abs(c.red() - 198) < 6 && std::abs(c.green() - 120) < 6 && std::abs(c.blue() - 46) < 6)
        ++textPixels;
      if (c.alpha() > 0 && c.red() > 200 && c.green() > 200 && c.blue() < 80) ++glowPixels;
    }
  EXPECT_GT(textPixels, 20);
  EXPECT_GT(glowPixels, 0);  // the yellow shadow around the glyphs

  view.setDragging(true);  // nothing while dragging
  const QImage dragging = render(view);
  EXPECT_EQ(dragging.pixelColor(image.width() / 2, image.height() / 2).alpha(), 0);
}

// A glow whose blur cannot be drawn as asked (the text attributes are the caller's to change): the
// text still shows, with a clamped glow or none, and nothing crashes.
TEST(TooltipViewRender, UnusableGlowBlurStillDrawsTheText) {
  for (const double blur : {double(NAN), double(INFINITY), -3.0, 1e9}) {
    TooltipView view;
    auto attributes = TooltipManager::defaultAttributes();
    attributes->shadow->blurRadius = blur;
    view.setTextAttributes(attributes);
    view.setShowTooltip();
    view.setTitle(QStringLiteral("HHHH"));
    view.refresh();
    const QImage image = render(view);
    int textPixels = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.alpha() > 250 && std::abs(c.red() - 198) < 6 && std::abs(c.green() - 120) < 6) ++textPixels;
      }
    EXPECT_GT(textPixels, 20) << blur;
  }
}

TEST(TooltipViewLayout, AnchorThatIsNotFiniteIsRefused) {
  TooltipView view;
  view.setTextAttributes(TooltipManager::defaultAttributes());
  view.setPoint(QPointF(500, 400));
  view.setPoint(QPointF(NAN, 10));
  EXPECT_EQ(view.point(), QPointF(500, 400));
  view.setBubbleWidth(NAN);
  const TooltipLayout l = view.layoutFor(QStringLiteral("Capture"), QRectF(0, 0, 1000, 800));
  EXPECT_TRUE(std::isfinite(l.frame.width()) && std::isfinite(l.frame.x()));
}

TEST(TooltipViewRender, BubbleFillAndFrame) {
  TooltipView view;
  view.setTextAttributes(TooltipManager::defaultAttributes());
  view.setBubbleWidth(120);
  view.setShowTooltip();
  view.setTitle(QStringLiteral("Hi"));
  view.refresh();
  const QImage image = render(view);
  const int h = image.height();
  // y-up (40, 13) is inside the bubble, below the text and clear of the frame: black at 0.9.
  EXPECT_TRUE(pixelNear(image, 40, h - 1 - 13, QColor(0, 0, 0, 230), 3));
  // The frame: a 2-wide white line along K's bottom edge (y = 11).
  EXPECT_TRUE(pixelNear(image, 30, h - 1 - 11, QColor(255, 255, 255, 255), 40));
}

TEST(TooltipView, ColourChangesNeedAttributes) {
  TooltipView view;
  view.setFontColor(Qt::red, Qt::blue);  // logged, nothing else
  EXPECT_EQ(view.textAttributes(), nullptr);
  view.setTextAttributes(TooltipManager::defaultAttributes());
  view.setFontColor(Qt::red, QColor());
  EXPECT_EQ(view.textAttributes()->color, QColor(Qt::red));
  EXPECT_EQ(view.textAttributes()->shadow->color, QColor(255, 255, 0));
  view.setHeavyShadow(true);
  EXPECT_EQ(view.textAttributes()->shadow->offset, QPointF(0, -0.5));
}

}  // namespace
}  // namespace vesk
