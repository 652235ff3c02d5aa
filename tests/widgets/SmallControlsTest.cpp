/*
 * Checks a set of small widgets: a time field that turns frame counts into minutes and seconds, a
 * validator that caps text length, the pill cap indent, slider knob geometry and drawing, a
 * drop-down colour well with its menu, swatches and link to the shared colour panel, and a text
 * view that decides which colour-panel changes it takes. Render checks grab the widget and sample
 * single pixels with pixelNear. ColorPanel::shared() is one object for every test, so a well left
 * active would receive later panel changes; the text-view fixture closes the panel after each
 * test.
 */
#include "support/PixelSample.h"
#include "widgets/ColorPanel.h"
#include "widgets/HVNDropDownColorWell.h"
#include "widgets/HVNSlider.h"
#include "widgets/OvlVideoTimeField.h"
#include "widgets/PillMetrics.h"
#include "widgets/SelectiveColorWellTextView.h"
#include "widgets/TextLimitFormatter.h"

#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>

namespace vesk {
namespace {

using test::pixelNear;

// One row: a frame count, a frame rate and the text expected for them.
struct TimeCase {
  unsigned frames;
  unsigned rate;
  const char *text;
};

class TimeText : public ::testing::TestWithParam<TimeCase> {};

// Seconds are frames divided by rate, truncated. 59/30 shows 0:01, 3750/30 = 125 s shows 2:05, and
// 36000 s stays 600:00 because minutes are never folded into hours.
TEST_P(TimeText, MinutesAndSeconds) {
  EXPECT_EQ(OvlVideoTimeField::timeText(GetParam().frames, GetParam().rate),
            QString::fromLatin1(GetParam().text));
}

// With a rate of 0, any count shows 0:00.
INSTANTIATE_TEST_SUITE_P(Table, TimeText,
                         ::testing::Values(TimeCase{0, 30, "0:00"}, TimeCase{59, 30, "0:01"},
                                           TimeCase{3750, 30, "2:05"}, TimeCase{9000, 30, "5:00"},
                                           TimeCase{36000 * 30, 30, "600:00"},
                                           // No rate yet: no time, not a division by zero.
                                           TimeCase{100, 0, "0:00"}, TimeCase{0, 0, "0:00"}));

// The field reads elapsed over maximum, and setFrameLimit sets both the maximum frames and the
// rate used for each half.
TEST(OvlVideoTimeField, ShowsElapsedOverMaximum) {
  OvlVideoTimeField field;
  field.setFrameLimit(9000, 30);
  EXPECT_EQ(field.text(), QStringLiteral("0:00 / 5:00"));
  field.setFrameCount(59);
  EXPECT_EQ(field.text(), QStringLiteral("0:01 / 5:00"));
  EXPECT_EQ(field.maximumTimeText(), QStringLiteral("5:00"));
}

// Before a limit is set the maximum half is empty. A limit with rate 0 shows 0:00 rather than
// dividing by zero.
TEST(OvlVideoTimeField, CountsBeforeARateReadZero) {
  OvlVideoTimeField field;
  field.setFrameCount(250);
  EXPECT_EQ(field.text(), QStringLiteral("0:00 / "));
  field.setFrameLimit(9000, 0);
  EXPECT_EQ(field.text(), QStringLiteral("0:00 / 0:00"));
}

// Setting the count it already has leaves the text alone, so text set by hand survives until the
// count actually moves.
TEST(OvlVideoTimeField, TextChangesOnlyWithTheCount) {
  OvlVideoTimeField field;
  field.setFrameLimit(9000, 30);
  field.setFrameCount(60);
  field.setText(QStringLiteral("marker"));
  field.setFrameCount(60);
  EXPECT_EQ(field.text(), QStringLiteral("marker"));
  field.setFrameCount(61);
  EXPECT_EQ(field.text(), QStringLiteral("0:02 / 5:00"));
}

// The validator judges the whole resulting text. An insert that would make it 101 characters is
// refused entirely, with no truncation.
TEST(TextLimitFormatter, RefusesTheEditThatGoesPastTheLimit) {
  QLineEdit field;
  field.setValidator(new TextLimitFormatter(100, &field));
  field.insert(QString(40, QLatin1Char('a')));
  field.insert(QString(60, QLatin1Char('b')));  // exactly 100
  EXPECT_EQ(field.text().size(), 100);
  field.insert(QStringLiteral("c"));  // 101: refused, old text kept
  EXPECT_EQ(field.text(), QString(40, QLatin1Char('a')) + QString(60, QLatin1Char('b')));
}

// A negative limit means no limit.
TEST(TextLimitFormatter, NegativeLimitAcceptsEverything) {
  TextLimitFormatter limit(-1);
  QString long_(5000, QLatin1Char('x'));
  int pos = 0;
  EXPECT_EQ(limit.validate(long_, pos), QValidator::Acceptable);
}

// The factory returns a pointer the caller owns, held here by unique_ptr. 30 characters pass and
// 31 are Invalid.
TEST(TextLimitFormatter, ServesAsMaxLengthFormatter) {
  std::unique_ptr<TextLimitFormatter> f(TextLimitFormatter::formatterWithMaxLength(30));
  QString thirty(30, QLatin1Char('n')), more(31, QLatin1Char('n'));
  int pos = 0;
  EXPECT_EQ(f->validate(thirty, pos), QValidator::Acceptable);
  EXPECT_EQ(f->validate(more, pos), QValidator::Invalid);
}

// For radius 10 and height 6 the indent is 10 - sqrt(100 - 36) = 2. A height above the radius
// clamps the root at zero, giving the whole radius. A negative radius gives 0, and NaN input still
// yields a number.
TEST(PillMetrics, CapIndentClampsItsRadicand) {
  EXPECT_DOUBLE_EQ(PillMetrics::capIndent(10, 6), 2);   // 10 - sqrt(100 - 36)
  EXPECT_DOUBLE_EQ(PillMetrics::capIndent(10, 0), 0);
  // A font taller than the cap: the whole cap, not NaN.
  EXPECT_DOUBLE_EQ(PillMetrics::capIndent(10, 12), 10);
  // A frame so low that the cap radius is negative.
  EXPECT_DOUBLE_EQ(PillMetrics::capIndent(-1.5, 4), 0);
  EXPECT_FALSE(std::isnan(PillMetrics::capIndent(NAN, 3)));
}

// The image is centred on the knob rectangle and may stick out of it: x = 10 + (20 - 30) / 2 = 5.
// For the 7-pixel image, x gets the truncated half, 10 + 6 = 16, and y gets the remainder, 20 - 7
// - 6 = 7.
TEST(HVNSlider, UnscaledKnobImageIsCentredAndMayOverhang) {
  EXPECT_EQ(HVNSlider::knobImageRect({10, 0, 20, 20}, {30, 30}), QRectF(5, -5, 30, 30));
  // Odd differences truncate toward zero: (20 - 7) / 2 = 6.
  EXPECT_EQ(HVNSlider::knobImageRect({10, 0, 20, 20}, {7, 7}), QRectF(16, 7, 7, 7));
}

// The pixel at the knob's centre is drawn in the fill colour, not the stroke colour.
TEST(HVNSliderRender, DrawnKnobUsesTheFillColour) {
  HVNSlider slider;
  slider.resize(120, 24);
  slider.setRange(0, 100);
  slider.setIntValue(50);
  slider.setFillColor(Qt::red);
  slider.setStrokeColor(Qt::black);
  const QPoint knob = slider.knobRect().center().toPoint();
  const QImage shot = slider.grab().toImage();
  EXPECT_TRUE(pixelNear(shot, knob.x(), knob.y(), Qt::red));
}

// Separators are skipped when listing titles. Asking for the none item appends it last, and a new
// well starts out white.
TEST(HVNDropDownColorWell, MenuHoldsTheNamedSwatchesOtherAndNone) {
  HVNDropDownColorWell plain;
  QStringList titles;
  for (QAction *a : plain.colorMenu()->actions())
    if (!a->isSeparator()) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"clear", "black", "blue", "green", "orange", "purple", "red",
                                 "yellow", "white", "other..."}));
  HVNDropDownColorWell withNone(HVNDropDownColorWell::NoneItem::Present);
  EXPECT_EQ(withNone.colorMenu()->actions().last()->text(), QStringLiteral("none"));
  EXPECT_EQ(withNone.color(), QColor(Qt::white));
}

// With no colour the swatch is clear inside, with an outline and two diagonals that meet near the
// centre, so pixel (10, 3) lies off every line. A real colour fills that same pixel.
TEST(HVNDropDownColorWell, NoneItemImageIsAnOutlinedCrossClearInside) {
  const QImage none = HVNDropDownColorWell::swatchImage(std::nullopt, HVNDropDownColorWell::swatchSize());
  EXPECT_EQ(none.pixelColor(10, 3).alpha(), 0);          // off the diagonals: nothing drawn
  EXPECT_TRUE(pixelNear(none, 10, 0, Qt::black, 90));    // the outline
  bool crossed = false;  // the diagonals meet at the centre
  for (int x = 9; x <= 11; ++x)
    for (int y = 5; y <= 7; ++y) crossed = crossed || none.pixelColor(x, y) == QColor(Qt::black);
  EXPECT_TRUE(crossed);
  const QImage red = HVNDropDownColorWell::swatchImage(QColor(Qt::red), HVNDropDownColorWell::swatchSize());
  EXPECT_TRUE(pixelNear(red, 10, 3, Qt::red));
}

// Finds a menu action by its title, or returns nullptr when none matches.
QAction *item(HVNDropDownColorWell &well, const QString &title) {
  for (QAction *a : well.colorMenu()->actions())
    if (a->text() == title) return a;
  return nullptr;
}

// Picking an item sends colorSelected once and sets the colour. The face shows the colour at its
// centre, a black outline 5 in and a light bezel near the edge. Picking none empties the colour
// and draws a white swatch crossed by black.
TEST(HVNDropDownColorWellRender, FaceShowsTheChosenColour) {
  HVNDropDownColorWell well(HVNDropDownColorWell::NoneItem::Present);
  well.resize(44, 24);
  QSignalSpy chosen(&well, &HVNDropDownColorWell::colorSelected);
  item(well, QStringLiteral("blue"))->trigger();
  EXPECT_EQ(chosen.count(), 1);
  EXPECT_EQ(well.color(), QColor(0, 0, 255));
  QImage shot = well.grab().toImage();
  EXPECT_TRUE(pixelNear(shot, 22, 12, QColor(0, 0, 255)));
  EXPECT_TRUE(pixelNear(shot, 5, 12, Qt::black));  // outline 5 points in
  EXPECT_TRUE(pixelNear(shot, 2, 12, QColor(232, 232, 232), 16));  // the light bezel

  item(well, QStringLiteral("none"))->trigger();
  EXPECT_FALSE(well.color().has_value());
  shot = well.grab().toImage();
  EXPECT_TRUE(pixelNear(shot, 9, 12, Qt::white));  // white swatch crossed by black diagonals
  EXPECT_TRUE(pixelNear(shot, 22, 12, Qt::black, 90));
}

// Setting the colour from code repaints the face but sends no colorSelected.
TEST(HVNDropDownColorWell, SetColorShowsAColourNotInTheMenuAndSendsNothing) {
  HVNDropDownColorWell well;
  well.resize(44, 24);
  QSignalSpy chosen(&well, &HVNDropDownColorWell::colorSelected);
  well.setColor(QColor(12, 200, 90));
  EXPECT_EQ(chosen.count(), 0);
  EXPECT_TRUE(pixelNear(well.grab().toImage(), 22, 12, QColor(12, 200, 90)));
}

// Choosing other... makes the well active without sending a signal. Each later panel change then
// goes to that well, is sent once, and is stored in the other... action's data.
TEST(HVNDropDownColorWell, ColourPanelChangesGoToTheActiveWellAndTheOtherSwatch) {
  HVNDropDownColorWell well;
  QSignalSpy chosen(&well, &HVNDropDownColorWell::colorSelected);
  EXPECT_FALSE(well.isActive());
  item(well, QStringLiteral("other..."))->trigger();
  EXPECT_TRUE(well.isActive());
  EXPECT_EQ(chosen.count(), 0);  // opening the panel is not a choice
  ColorPanel::shared().setColor(QColor(0, 128, 0));
  EXPECT_EQ(chosen.count(), 1);
  EXPECT_EQ(well.color(), QColor(0, 128, 0));
  EXPECT_EQ(item(well, QStringLiteral("other..."))->data().value<QColor>(), QColor(0, 128, 0));
  ColorPanel::shared().setColor(QColor(10, 20, 30));
  EXPECT_EQ(chosen.count(), 2);
}

// Tests here activate wells on the shared panel, which outlives each test.
class SelectiveTextView : public ::testing::Test {
 protected:
  void TearDown() override {
    // Leave the shared panel closed for the next test.
    ColorPanel::shared().orderOut();
  }
};

// While an ignored well is active, a panel change touches neither the text colour nor the
// background.
TEST_F(SelectiveTextView, IgnoredWellActiveLeavesTextAndBackground) {
  SelectiveColorWellTextView text;
  text.setPlainText(QStringLiteral("hello"));
  text.selectAll();
  text.setBackgroundColor(Qt::white);
  HVNDropDownColorWell well;
  text.addIgnoredColorWell(&well);
  well.useColorPanel();  // active
  text.changeColor(Qt::red);
  EXPECT_NE(text.textColor(), QColor(Qt::red));
  EXPECT_EQ(text.backgroundColor(), QColor(Qt::white));
}

// A colour-panel change recolours the text and never paints the background in the text's colour,
// which would hide the text; whatever wells are registered or active.
TEST_F(SelectiveTextView, PanelChangeRecoloursTheTextNeverTheBackground) {
  // Each pass builds fresh widgets and closes the panel at its end, so the next pass's well starts
  // inactive.
  enum class Wells { None, IgnoredInactive, SelectedBackgroundActive };
  for (const Wells wells : {Wells::None, Wells::IgnoredInactive, Wells::SelectedBackgroundActive}) {
    SelectiveColorWellTextView text;
    text.resize(200, 60);
    text.setPlainText(QStringLiteral("hello"));
    text.selectAll();
    text.setBackgroundColor(Qt::white);
    HVNDropDownColorWell well;
    if (wells == Wells::IgnoredInactive) text.addIgnoredColorWell(&well);
    if (wells == Wells::SelectedBackgroundActive) {
      text.addSelectedBackgroundColorWell(&well);
      well.useColorPanel();
    }
    text.changeColor(Qt::red);
    EXPECT_EQ(text.textColor(), QColor(Qt::red)) << int(wells);
    EXPECT_EQ(text.backgroundColor(), QColor(Qt::white)) << int(wells);
    // Clearing the selection makes the grab show the real background rather than the highlight.
    // The sample is taken near the bottom-right corner, away from the text.
    QTextCursor cursor = text.textCursor();
    cursor.clearSelection();
    text.setTextCursor(cursor);
    const QImage shot = text.viewport()->grab().toImage();
    EXPECT_TRUE(pixelNear(shot, shot.width() - 10, shot.height() - 10, Qt::white)) << int(wells);
    ColorPanel::shared().orderOut();
  }
}

// In Ignored mode, changeColor leaves the background alone. In Taken mode, a document background
// change goes through only while a registered selected-background well is active. Once that well
// is removed, setBackgroundColor applies directly.
TEST_F(SelectiveTextView, IgnoresColorPanelAndSelectedBackgroundWells) {
  SelectiveColorWellTextView text;
  text.setBackgroundColor(Qt::white);
  text.setIgnoresColorPanel(SelectiveColorWellTextView::ColorPanelChanges::Ignored);
  text.changeColor(Qt::blue);
  EXPECT_EQ(text.backgroundColor(), QColor(Qt::white));

  text.setIgnoresColorPanel(SelectiveColorWellTextView::ColorPanelChanges::Taken);
  HVNDropDownColorWell background;
  text.addSelectedBackgroundColorWell(&background);
  text.changeDocumentBackgroundColor(Qt::green);  // that well is not active: no change
  EXPECT_EQ(text.backgroundColor(), QColor(Qt::white));
  background.useColorPanel();
  text.changeDocumentBackgroundColor(Qt::green);
  EXPECT_EQ(text.backgroundColor(), QColor(Qt::green));
  text.removeSelectedBackgroundColorWell(&background);
  text.setBackgroundColor(Qt::yellow);
  EXPECT_EQ(text.backgroundColor(), QColor(Qt::yellow));
}

}  // namespace
}  // namespace vesk
