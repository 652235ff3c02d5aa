// The roll-over button: its widths, its looks per state, the menu on the arrow or after a hold,
// and layouts that stay finite whatever the font.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "support/Wait.h"
#include "widgets/AMAdditions.h"
#include "widgets/AMRollOverButton.h"
#include "widgets/AMRollOverButtonCell.h"

namespace vesk {
namespace {

using Cell = AMRollOverButtonCell;

// Bold font of the given point size. The layout tests measure their expected widths with the same
// font the cell lays out with.
QFont fontOfSize(double points) {
  QFont font;
  font.setPointSizeF(points);
  font.setBold(true);
  return font;
}

TEST(AMRollOverButtonCell, WidthFitsTheTitleAndTheArrow) {
  struct Case {
    Cell::BezelStyle style;
    bool menu;
    double height;
  };
  const QFont font = fontOfSize(12);
  const QFontMetricsF metrics(font);
  const QString title = "Recent Captures";
  for (const Case &c :
       {Case{Cell::BezelStyle::Plate, false, 22}, Case{Cell::BezelStyle::Plate, true, 22},
        Case{Cell::BezelStyle::RoundedRect, false, 22},
        Case{Cell::BezelStyle::RoundedRect, true, 30}}) {
    // Labels each case by style and menu flag.
    SCOPED_TRACE(int(c.style) * 10 + c.menu);
    Cell cell;
    cell.setAmBezelStyle(c.style);
    cell.setHasMenu(c.menu);
    // Cap radius is half the height less 1.5: 9.5 for 22, 13.5 for 30.
    const double capRadius = c.height / 2 - 1.5;
    // RoundedRect insets the title by ceil(ascent - xHeight/2). Plate uses the depth at which the
    // cap circle reaches half the ascent, with the square root's argument clamped at 0.
    const double inset =
        c.style == Cell::BezelStyle::RoundedRect
            ? std::ceil(metrics.ascent() - metrics.xHeight() / 2)
            : std::ceil(capRadius -
                        std::sqrt(std::max(
                            capRadius * capRadius - std::pow(metrics.ascent() / 2, 2), 0.0)));
    // Rounded-up title advance plus inset + 3 on each side.
    double expected = std::ceil(metrics.horizontalAdvance(title)) + 2 * (inset + 3);
    // A menu adds half the cap radius plus an arrow 0.6 of the 12-point size wide. At height 30
    // that is 6.75 + 7.2 = 13.95.
    if (c.menu) expected += capRadius / 2 + 0.6 * 12;
    // The frame's width is 0, so only its height feeds the result.
    EXPECT_DOUBLE_EQ(cell.widthForFrame({0, c.height}, title, font), expected);

    // Laid out at that width, the title's rectangle holds the title and the arrow sits to its
    // right.
    const auto &layout = cell.calculateLayoutForFrame({expected, c.height}, title, font);
    // The 0.01 slack absorbs floating-point rounding in the layout.
    EXPECT_GE(layout.textRect.width() + 0.01, std::ceil(metrics.horizontalAdvance(title)));
    EXPECT_EQ(layout.arrow.isEmpty(), !c.menu);
    if (c.menu) {
      EXPECT_GE(layout.arrow.boundingRect().left(), layout.textRect.right() - 0.01);
      EXPECT_NEAR(layout.arrow.boundingRect().width(), 0.6 * 12, 1e-9);
      // The arrow's bounds are 7.2 wide and 6 high.
      EXPECT_NEAR(layout.arrow.boundingRect().height(), 6, 1e-9);
    }
  }
}

// Heights 0 and 2 give a negative raw cap radius (0 / 2 - 1.5 = -1.5), and large fonts have an
// ascent far past the cap. The layout must still yield finite values with a cap radius and text
// width of at least 0.
TEST(AMRollOverButtonCell, HugeFontsAndTinyFramesLayOutWithoutNaN) {
  for (double points : {6.0, 72.0, 400.0}) {
    for (double height : {0.0, 2.0, 22.0}) {
      for (auto style : {Cell::BezelStyle::Plate, Cell::BezelStyle::RoundedRect}) {
        Cell cell;
        cell.setAmBezelStyle(style);
        cell.setHasMenu(true);
        const auto &layout =
            cell.calculateLayoutForFrame({60, height}, "Title", fontOfSize(points));
        const QRectF r = layout.textRect;
        for (double v : {r.x(), r.y(), r.width(), r.height(), layout.capRadius, layout.textInset}) {
          EXPECT_TRUE(std::isfinite(v)) << points << " pt in " << height;
        }
        EXPECT_GE(layout.capRadius, 0);
        EXPECT_GE(r.width(), 0);
        EXPECT_TRUE(std::isfinite(cell.widthForFrame({0, height}, "Title", fontOfSize(points))));
      }
    }
  }
}

TEST(AMRollOverButtonCell, EachStateHasItsLook) {
  Cell cell;
  struct Case {
    Cell::State state;
    QColor control, text;
    bool textShadow, controlShadow;
  };
  const QColor grey25 = QColor::fromRgbF(0.25f, 0.25f, 0.25f);
  // Default: transparent control, 0.25 grey text, no shadows. Hover: 0.6 grey with white text and
  // a text shadow. Pressed: 0.5 and also a control shadow. On: 0.5 without one. Disabled: keeps
  // the hover look, with both colours passed through disabledColor.
  for (const Case &c :
       {Case{{}, Qt::transparent, grey25, false, false},
        Case{{.mouseOver = true}, QColor::fromRgbF(0.6f, 0.6f, 0.6f), Qt::white, true, false},
        Case{{.pressed = true, .mouseOver = true},
             QColor::fromRgbF(0.5f, 0.5f, 0.5f),
             Qt::white,
             true,
             true},
        Case{{.on = true}, QColor::fromRgbF(0.5f, 0.5f, 0.5f), Qt::white, true, false},
        Case{{.mouseOver = true, .enabled = false},
             AMAdditions::disabledColor(QColor::fromRgbF(0.6f, 0.6f, 0.6f)),
             AMAdditions::disabledColor(Qt::white),
             true,
             false}}) {
    const Cell::Look look = cell.lookFor(c.state);
    EXPECT_EQ(look.control, c.control);
    EXPECT_EQ(look.text, c.text);
    EXPECT_EQ(look.textShadow.has_value(), c.textShadow);
    EXPECT_EQ(look.controlShadow.has_value(), c.controlShadow);
  }
  // The text shadow falls one point up and the control shadow one point down.
  EXPECT_EQ(Cell::amRollOverButtonDefaultTextShadow().offset, QPointF(0, -1));
  EXPECT_EQ(Cell::amRollOverButtonDefaultControlShadow().offset, QPointF(0, 1));
}

TEST(AMRollOverButtonCell, TheMenuOpensOnTheArrowAtOnceOrAfterAHeldPress) {
  double now = 100;
  Cell cell;
  // The injected clock returns now, so the hold delay is driven by hand instead of by real time.
  cell.setClock([&] { return now; });
  cell.setHasMenu(true);
  const auto &layout = cell.calculateLayoutForFrame({120, 22}, "Share", fontOfSize(12));
  // Two points right of the title's rectangle lies the arrow, and a press there returns true.
  EXPECT_TRUE(cell.pressAt({layout.textRect.right() + 2, 11}))
      << "a press on the arrow opens it at once";

  // A press on the title returns false and starts the hold timer at 100.
  EXPECT_FALSE(cell.pressAt({10, 11}));
  now += 0.5;
  EXPECT_FALSE(cell.menuIsDue());
  // Restarts the wait at 100.5: at 101.0 only 0.5 s has passed, and at 101.125 it is 0.625 s, past
  // the 0.6 s delay.
  cell.eventWhileHeld();  // a drag: the wait starts again
  now += 0.5;
  EXPECT_FALSE(cell.menuIsDue());
  now += 0.125;
  EXPECT_TRUE(cell.menuIsDue()) << "held still past 0.6 s";
  // Ending tracking clears the pending menu.
  cell.endTracking();
  EXPECT_FALSE(cell.menuIsDue());

  Cell plain;  // without a menu a press never opens one
  plain.setClock([&] { return now; });
  plain.calculateLayoutForFrame({120, 22}, "Share", fontOfSize(12));
  // x 115 is where the arrow would sit, yet without a menu the press returns false and nothing
  // comes due even 10 s later.
  EXPECT_FALSE(plain.pressAt({115, 11}));
  now += 10;
  EXPECT_FALSE(plain.menuIsDue());
}

TEST(AMRollOverButton, HoverDisabledAndTrackingOff) {
  AMRollOverButton button("History");
  button.resize(100, 22);
  // sizeToFit keeps the 22-point height and sets the width to the cell's computed width, rounded
  // up.
  button.sizeToFit();
  EXPECT_EQ(button.height(), 22);
  EXPECT_EQ(button.width(),
            int(std::ceil(button.cell().widthForFrame({0, 22}, "History", button.font()))));
  // The check accepts the title either as the accessible name or as the button's text.
  EXPECT_EQ(button.accessibleName().isEmpty() ? button.text() : button.accessibleName(), "History");

  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&button, &enter);
  EXPECT_TRUE(button.drawState().mouseOver);
  button.setEnabled(false);
  EXPECT_FALSE(button.drawState().mouseOver) << "disabling clears the hover";
  QApplication::sendEvent(&button, &enter);
  EXPECT_FALSE(button.drawState().mouseOver) << "a disabled button ignores the pointer";
  button.setEnabled(true);
  // With tracking turned off, an enter event leaves the hover flag clear even on an enabled
  // button.
  button.setTracksMouseInside(false);
  QApplication::sendEvent(&button, &enter);
  EXPECT_FALSE(button.drawState().mouseOver);
}

TEST(AMRollOverButton, AHeldPressOpensTheMenuBelowTheButton) {
  AMRollOverButton button("Share");
  QMenu menu;
  menu.addAction("One");
  button.setMenu(&menu);
  // A 0.05 s delay lets the poll below see menuShown quickly.
  button.setPopUpMenuDelay(0.05);
  button.resize(120, 22);
  button.show();
  QSignalSpy shown(&button, &AMRollOverButton::menuShown);
  QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 11));
  ASSERT_TRUE(test::waitUntil([&] { return shown.count() > 0; }));
  // While the menu is open, the button is not drawn as held down.
  EXPECT_FALSE(button.isDown());
  menu.hide();
  QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(10, 11));
  // For a 120x22 frame the menu opens at x 1, 5.5 points past the frame's 22-point height.
  EXPECT_EQ(AMRollOverButtonCell::menuPositionForFrame({120, 22}), QPointF(1, 27.5));
}

}  // namespace
}  // namespace vesk
