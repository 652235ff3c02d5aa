/*
 * Renders widgets into offscreen images and checks sampled pixels against colours computed here
 * from stop tables, not read back from the drawing code. It also checks the tooltip notifications
 * VeskButton posts through the default NotificationCenter, and that TooltipBarView follows and
 * places that text. The rest covers the hyperlink helpers and LinkButton's font and title
 * placement. The notification fixture adds its observer in SetUp and removes it in TearDown, so
 * each test counts only its own posts.
 */
#include "widgets/Hyperlink.h"
#include "widgets/HyperlinkTextField.h"
#include "widgets/LinkButton.h"
#include "widgets/TooltipBarView.h"
#include "widgets/VeskButton.h"

#include "core/NotificationNames.h"
#include "platform/DesktopOpener.h"
#include "platform/NotificationCenter.h"

#include "support/PixelSample.h"

#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>

namespace vesk {
namespace {

using test::pixelNear;

// The image starts fully transparent and only DrawChildren is passed, without
// DrawWindowBackground, so pixels the widget does not paint keep alpha 0. Converting to straight
// ARGB lets pixelColor return unpremultiplied components that compare directly with fromRgbF
// colours.
QImage renderWidget(QWidget &widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image.convertToFormat(QImage::Format_ARGB32);
}

// One gradient stop: position on the 0..1 axis and straight (unpremultiplied) float components.
struct Stop {
  double position;
  double r, g, b, a;
};

// The bezel's colours straight from its table, interpolated here independently of the drawing.
QColor colourAt(const std::vector<Stop> &stops, double t) {
  // Clamps below the first stop, interpolates linearly between neighbours and clamps past the last
  // stop. For example, grey body at t = 0.25 gives u = 0.5 and 0.3 + (0.2 - 0.3) * 0.5 = 0.25.
  if (t <= stops.front().position) return QColor::fromRgbF(stops.front().r, stops.front().g, stops.front().b, stops.front().a);
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].position) {
      const Stop &e = stops[i - 1], &f = stops[i];
      // Two stops at the same position never reach this division: a t that is not above f.position
      // is also not above e.position, so an earlier check has already returned.
      const double u = (t - e.position) / (f.position - e.position);
      return QColor::fromRgbF(e.r + (f.r - e.r) * u, e.g + (f.g - e.g) * u, e.b + (f.b - e.b) * u,
                              e.a + (f.a - e.a) * u);
    }
  }
  const Stop &l = stops.back();
  return QColor::fromRgbF(l.r, l.g, l.b, l.a);
}

// Source-over blend of a translucent top onto an opaque bottom; the bottom's alpha is ignored and
// the result is opaque.
QColor over(const QColor &top, const QColor &bottom) {
  const double a = top.alphaF();
  return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a), top.greenF() * a + bottom.greenF() * (1 - a),
                          top.blueF() * a + bottom.blueF() * (1 - a), 1);
}

// An 80 x 30 button: the body spans rows 0..27 (height 27), pixel row y samples t = (y + 0.5) / 27.
double rowT(int y) { return (y + 0.5) / 27.0; }

// Checks the body below the gloss, the gloss blended over the body, the transparent strip under
// the 27-row body, the pressed table and the flat disabled fill.
TEST(VeskButtonRender, GreyBezelMatchesItsTable) {
  VeskButton button;
  button.resize(80, 30);
  const std::vector<Stop> body = {{0, .3, .3, .3, 1}, {.5, .2, .2, .2, 1}, {1, .1, .1, .1, 1}};
  const std::vector<Stop> gloss = {{0, .8, .8, .8, 1}, {.45, .5, .5, .5, .4}, {.46, 1, 1, 1, 0}, {1, 1, 1, 1, 0}};
  QImage image = renderWidget(button);
  // Row 20: t = 20.5 / 27 ≈ 0.759, past the 0.5 stop, so u ≈ 0.519 and grey ≈ 0.2 - 0.1 * 0.519 ≈
  // 0.148.
  EXPECT_TRUE(pixelNear(image, 40, 20, colourAt(body, rowT(20)), 3));
  // Row 5: t ≈ 0.204. The gloss gives grey ≈ 0.664 at alpha ≈ 0.728, the body gives ≈ 0.259, and
  // over() gives 0.664 * 0.728 + 0.259 * 0.272 ≈ 0.554. The extra unit of tolerance covers the
  // blend.
  EXPECT_TRUE(pixelNear(image, 40, 5, over(colourAt(gloss, rowT(5)), colourAt(body, rowT(5))), 4));
  // Tolerance 0 works only because renderWidget starts from a transparent fill.
  EXPECT_TRUE(pixelNear(image, 40, 29, QColor(0, 0, 0, 0), 0));  // the gap under the body

  // The pressed table runs dark to light, the reverse of the normal body. At row 20 it expects
  // about 0.1 + 0.3 * 0.519 ≈ 0.256.
  button.setDown(true);
  const std::vector<Stop> pressed = {{0, 0, 0, 0, 1}, {.5, .1, .1, .1, 1}, {1, .4, .4, .4, 1}};
  image = renderWidget(button);
  EXPECT_TRUE(pixelNear(image, 40, 20, colourAt(pressed, rowT(20)), 3));

  button.setDown(false);
  button.setEnabled(false);
  image = renderWidget(button);
  // Disabled draws a flat 0.2 grey rather than sampling the body table.
  EXPECT_TRUE(pixelNear(image, 40, 20, QColor::fromRgbF(.2, .2, .2), 3));
}

TEST(VeskButtonRender, YellowBezelMatchesItsTable) {
  VeskButton button;
  button.resize(80, 30);
  button.cell().setIsYellow(true);
  const std::vector<Stop> body = {{0, 213 / 255., 159 / 255., 56 / 255., 1}, {.7, 1, 1, 0, 1},
                                  {1, 252 / 255., 234 / 255., 125 / 255., 1}};
  const std::vector<Stop> gloss = {{0, 1, 1, 1, 1}, {.35, 1, 1, 1, .4}, {.36, 1, 1, 1, 0}, {1, 1, 1, 1, 0}};
  QImage image = renderWidget(button);
  // Row 24 gives t ≈ 0.907, past the pure-yellow stop at 0.7, so the colour runs from yellow
  // towards the last stop with u ≈ 0.69.
  EXPECT_TRUE(pixelNear(image, 40, 24, colourAt(body, rowT(24)), 3));
  EXPECT_TRUE(pixelNear(image, 40, 4, over(colourAt(gloss, rowT(4)), colourAt(body, rowT(4))), 4));
  // Row 15 gives t ≈ 0.574, well past the gloss's 0.36 stop where its alpha drops to 0, so the
  // body shows alone.
  EXPECT_TRUE(pixelNear(image, 40, 15, colourAt(body, rowT(15)), 3));  // below the gloss's hard edge

  button.setEnabled(false);  // the yellow bezel ignores enabling
  EXPECT_TRUE(pixelNear(renderWidget(button), 40, 24, colourAt(body, rowT(24)), 3));
}

// Finds the horizontal extent of near-white pixels (lightness above 230). The grey bezel's
// brightest gloss starts at 0.8, about 204, so only the white title passes. The extent's midpoint
// must lie within 3 pixels of 60, half the 120 width.
TEST(VeskButtonRender, TitleIsCentredAndColoured) {
  VeskButton button;
  button.resize(120, 30);
  button.setText(QStringLiteral("Share"));
  button.setTextColor(Qt::white);
  const QImage image = renderWidget(button);
  // The sentinels 1000 and -1 stay put when no pixel qualifies, which the ASSERT below detects.
  int whiteLeft = 1000, whiteRight = -1;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x)
      if (image.pixelColor(x, y).lightness() > 230) {
        whiteLeft = std::min(whiteLeft, x);
        whiteRight = std::max(whiteRight, x);
      }
  ASSERT_GE(whiteRight, 0) << "no title drawn";
  EXPECT_NEAR((whiteLeft + whiteRight) / 2.0, 60, 3);
}

// Number of notifications seen and a copy of the latest one.
struct Received {
  int count = 0;
  Notification last;
};

// The 300 x 40 row parents a 60-wide button at x 100, so the button's centre in row coordinates is
// 100 + 60 / 2 = 130. That is the xcenter the notifications must carry.
class VeskButtonNotifications : public ::testing::Test {
 protected:
  void SetUp() override {
    row.resize(300, 40);
    // The row owns the button and deletes it with itself, unless a test reparents it.
    button = new VeskButton(&row);
    button->setGeometry(100, 5, 60, 30);
    token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(VeskButtonMouseNotification), [this](const Notification &n) {
          ++received.count;
          received.last = n;
        });
  }
  void TearDown() override { NotificationCenter::defaultCenter().removeObserver(token); }

  QWidget row;
  VeskButton *button = nullptr;
  NotificationCenter::Token token = 0;
  Received received;
};

TEST_F(VeskButtonNotifications, HoverPostsTheFourKeys) {
  button->setToolTip(QStringLiteral("Share to Hostora"));
  button->enableTooltips();
  // enableTooltips moves the text out of the platform tooltip into the button's own tooltip text,
  // which the later tooltipText check reads back.
  EXPECT_TRUE(button->toolTip().isEmpty());  // the platform tooltip is off
  button->mouseEntered();
  ASSERT_EQ(received.count, 1);
  EXPECT_EQ(received.last.object, button);
  const QVariantMap &info = received.last.userInfo;
  // The superview key carries the parent's address as an integer, so it is compared with &row cast
  // through quintptr.
  EXPECT_EQ(info.value(QStringLiteral("superview")).toULongLong(), qulonglong(quintptr(&row)));
  EXPECT_TRUE(info.value(QStringLiteral("entering")).toBool());
  EXPECT_FLOAT_EQ(info.value(QStringLiteral("xcenter")).toFloat(), 130.0f);
  EXPECT_EQ(info.value(QStringLiteral("text")).toString(), QStringLiteral("Share to Hostora"));
  button->mouseExited();
  EXPECT_FALSE(received.last.userInfo.value(QStringLiteral("entering")).toBool());

  // A second call is safe and keeps the text.
  button->enableTooltips();
  EXPECT_EQ(button->tooltipText(), QStringLiteral("Share to Hostora"));
}

// Without tooltip text the key is left out entirely rather than posted as an empty string.
TEST_F(VeskButtonNotifications, WithoutTextTheKeyIsMissing) {
  button->enableTooltips();
  button->mouseEntered();
  ASSERT_EQ(received.count, 1);
  EXPECT_FALSE(received.last.userInfo.contains(QStringLiteral("text")));
}

TEST_F(VeskButtonNotifications, UpdateTooltipReportsThePointersSide) {
  button->enableTooltips();
  // Moving the real pointer is not possible on every platform, so the round trip is checked and
  // the test skips if it fails. The point (5, 5) lies left of the button, which starts at x 100.
  QCursor::setPos(row.mapToGlobal(QPoint(5, 5)));
  if (row.mapFromGlobal(QCursor::pos()) != QPoint(5, 5)) GTEST_SKIP() << "platform cannot move the pointer";
  button->setToolTip(QStringLiteral("Copy"));  // reposts for the pointer's place: outside
  ASSERT_EQ(received.count, 1);
  EXPECT_FALSE(received.last.userInfo.value(QStringLiteral("entering")).toBool());
  // (120, 20) lies inside the button's rectangle, 100..160 by 5..35.
  QCursor::setPos(row.mapToGlobal(QPoint(120, 20)));
  button->updateTooltip();
  EXPECT_TRUE(received.last.userInfo.value(QStringLiteral("entering")).toBool());
  EXPECT_EQ(received.last.userInfo.value(QStringLiteral("text")).toString(), QStringLiteral("Copy"));
}

// setTooltipsForButtonsInView reaches only the row's direct children: deep sits under nested and
// stays off. Removing the parent turns tooltips off, and the button must then be deleted by hand
// because the row no longer owns it.
TEST_F(VeskButtonNotifications, OnlyDirectChildrenAreEnabledAndLeavingStopsReports) {
  QWidget nested(&row);
  auto *deep = new VeskButton(&nested);
  VeskButton::setTooltipsForButtonsInView(&row);
  EXPECT_TRUE(button->tooltipsEnabled());
  EXPECT_FALSE(deep->tooltipsEnabled());

  button->setParent(nullptr);
  EXPECT_FALSE(button->tooltipsEnabled());
  delete button;
}

// The bar listens for the row's button notifications, mirrors the text and xcenter on entry and
// clears the text on exit.
TEST_F(VeskButtonNotifications, BarFollowsItsRow) {
  TooltipBarView bar(&row);
  bar.followButtonsIn(&row);
  button->setToolTip(QStringLiteral("Upload"));
  button->enableTooltips();
  button->mouseEntered();
  EXPECT_EQ(bar.text(), QStringLiteral("Upload"));
  EXPECT_FLOAT_EQ(bar.xcenter(), 130.0f);
  button->mouseExited();
  EXPECT_TRUE(bar.text().isEmpty());
}

struct BarCase {
  double xInView, textWidth, barWidth, expected;
};

class TooltipBarPlacement : public ::testing::TestWithParam<BarCase> {};

// The expected values imply textX = xInView - textWidth / 2, clamped to at most barWidth -
// textWidth and then to at least 0. So 100 - 20 = 80; 270 is pulled back to 260; -15 becomes 0;
// and when the text is wider than the bar, 0 wins over -100.
TEST_P(TooltipBarPlacement, StaysInsideTheBar) {
  const BarCase c = GetParam();
  EXPECT_DOUBLE_EQ(TooltipBarView::textX(c.xInView, c.textWidth, c.barWidth), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, TooltipBarPlacement,
                         ::testing::Values(BarCase{100, 40, 300, 80},    // centred
                                           BarCase{290, 40, 300, 260},   // pushed left to end at 300
                                           BarCase{5, 40, 300, 0},       // never left of 0
                                           BarCase{150, 400, 300, 0}));  // wider than the bar

// At x 195 in a 200-wide bar the text is pushed left to end at the edge. Only opaque white pixels
// count, so antialiased edges are ignored, and the leftmost one must lie past 170. The pixel at
// (10, 10) must stay transparent because the bar paints no background.
TEST(TooltipBarViewRender, DrawsWhiteTextNearTheRightEdge) {
  TooltipBarView bar;
  bar.resize(200, 20);
  bar.setText(QStringLiteral("Hi"), 195);
  const QImage image = renderWidget(bar);
  int leftMost = 1000, whiteCount = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 200; ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.alpha() > 200 && c.lightness() > 230) {
        ++whiteCount;
        leftMost = std::min(leftMost, x);
      }
    }
  EXPECT_GT(whiteCount, 0);
  EXPECT_GT(leftMost, 170);
  EXPECT_TRUE(pixelNear(image, 10, 10, QColor(0, 0, 0, 0), 0));  // no background
}

// Both failures come back as an error value rather than a thrown or crashing call. The empty
// label's text is left unchanged, and a null field gives a distinct NoField kind.
TEST(Hyperlink, SetHyperLinkOnEmptyFieldIsAnErrorNotACrash) {
  QLabel empty;
  const auto result = NSTextFieldHyperlinkCategory::setHyperLink(&empty, QStringLiteral("https://example.org"));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, NSTextFieldHyperlinkCategory::Error::Kind::EmptyField);
  EXPECT_TRUE(empty.text().isEmpty());
  const auto noField = NSTextFieldHyperlinkCategory::setHyperLink(nullptr, QStringLiteral("x"));
  ASSERT_FALSE(noField.has_value());
  EXPECT_EQ(noField.error().kind, NSTextFieldHyperlinkCategory::Error::Kind::NoField);
}

TEST(Hyperlink, FieldKeepsItsTextAndGainsTheLink) {
  QLabel field(QStringLiteral("Sign up <now>"));
  // The label text and the URL are HTML-escaped into the link markup: & becomes &amp; in the href,
  // and the angle brackets become entities.
  ASSERT_TRUE(NSTextFieldHyperlinkCategory::setHyperLink(&field, QStringLiteral("https://example.org/a?b=1&c=2")).has_value());
  EXPECT_TRUE(field.text().contains(QStringLiteral("href=\"https://example.org/a?b=1&amp;c=2\"")));
  EXPECT_TRUE(field.text().contains(QStringLiteral("Sign up &lt;now&gt;")));
  EXPECT_TRUE(field.text().contains(QStringLiteral("text-decoration:underline")));
  // The program's one road opens it, which says so when nothing opened it.
  EXPECT_FALSE(field.openExternalLinks());
  QList<QUrl> opened;
  DesktopOpener::setStandIn([&](const QUrl &url) {
    opened << url;
    return true;
  });
  Q_EMIT field.linkActivated(QStringLiteral("https://example.org/a?b=1&c=2"));
  DesktopOpener::setStandIn({});
  EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/a?b=1&c=2"))});
  // The colour is written into the markup as lowercase hex, #ff0000 for Qt::red.
  EXPECT_TRUE(Hyperlink::hyperlinkFromString(QStringLiteral("x"), QUrl(QStringLiteral("http://a")), QFont(), Qt::red)
                  .contains(QStringLiteral("#ff0000")));
}

// The underline drops on press and returns on release wherever the release happens. clicked fires
// only when the release lands inside the 120 x 20 field; (300, 10) is outside.
TEST(HyperlinkTextField, UnderlineLiftsWhileHeldAndActionOnlyInside) {
  HyperlinkTextField field(QStringLiteral("Forgot password?"));
  field.resize(120, 20);
  EXPECT_TRUE(field.underlined());
  QSignalSpy spy(&field, &HyperlinkTextField::clicked);
  QTest::mousePress(&field, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_FALSE(field.underlined());
  QTest::mouseRelease(&field, Qt::LeftButton, {}, QPoint(300, 10));
  EXPECT_TRUE(field.underlined());
  EXPECT_EQ(spy.count(), 0);
  QTest::mousePress(&field, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseRelease(&field, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(spy.count(), 1);
}

// Applying without a mouse-over colour set changes nothing, and removing restores the colour held
// before it was applied.
TEST(HyperlinkTextField, MouseOverColourComesAndGoes) {
  HyperlinkTextField field(QStringLiteral("Help"));
  const QColor original = field.textColor();
  field.applyMouseOverTextColor();  // none set: no change
  EXPECT_EQ(field.textColor(), original);
  field.setMouseOverTextColor(Qt::red);
  field.applyMouseOverTextColor();
  EXPECT_EQ(field.textColor(), QColor(Qt::red));
  field.removeMouseOverTextColor();
  EXPECT_EQ(field.textColor(), original);
}

TEST(LinkButton, FontSizeAndAlignment) {
  // The pixel size steps from 11 to 14 between heights 29 and 30.
  EXPECT_EQ(LinkButton::fontForHeight(29).pixelSize(), 11);
  EXPECT_EQ(LinkButton::fontForHeight(30).pixelSize(), 14);
  EXPECT_TRUE(LinkButton::fontForHeight(30).underline());
  // For a 40-wide title in 100: left gives 0, right gives 100 - 40 = 60, centre gives 30, and
  // justify falls back to left.
  EXPECT_DOUBLE_EQ(LinkButton::titleX(Qt::AlignLeft, 40, 100), 0);
  EXPECT_DOUBLE_EQ(LinkButton::titleX(Qt::AlignRight, 40, 100), 60);
  EXPECT_DOUBLE_EQ(LinkButton::titleX(Qt::AlignHCenter, 40, 100), 30);
  EXPECT_DOUBLE_EQ(LinkButton::titleX(Qt::AlignJustify, 40, 100), 0);

  LinkButton link(QStringLiteral("See what's new!"));
  link.resize(150, 20);
  const QImage image = renderWidget(link);
  int blue = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 150; ++x) {
      const QColor c = image.pixelColor(x, y);
      // Counts strongly blue, opaque pixels; more than 10 means the title was drawn in blue.
      if (c.alpha() > 200 && c.blue() > 200 && c.red() < 60 && c.green() < 60) ++blue;
    }
  EXPECT_GT(blue, 10);
}

}  // namespace
}  // namespace vesk
