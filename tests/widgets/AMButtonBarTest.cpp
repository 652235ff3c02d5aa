/*
 * Checks AMButtonBar through a fixture that builds a 300x24 bar with three items. Each item's
 * action, the bar's delegate and a notification observer tied to the bar all append tagged strings
 * to one shared list. Tests can then check both what a selection change reaches and in what order:
 * action, then delegate, then the posted notification. The cases cover layout and hit-testing,
 * selection by code and by mouse, the timed re-check while a press is dragged, disabled items, the
 * weakly held delegate, and the child buttons for assistive tools. They also cover the cell's look
 * table and style lookup with its fallbacks, and drawing with bar and item styles.
 */
#include "widgets/AMButtonBar.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

#include "support/PixelSample.h"
#include "support/Wait.h"
#include "platform/NotificationCenter.h"
#include "support/Screenshots.h"

namespace vesk {
namespace {

// Counts what a selection change reaches, in the order it reaches it.
class Recorder : public QObject, public AMButtonBarDelegate {
 public:
  // Records the joined identifiers with a "delegate:" tag, so an ordering check can tell this call
  // apart from the action and the notification.
  void buttonBarSelectionDidChange(AMButtonBar &, const QStringList &selected) override {
    events.append(QStringLiteral("delegate:") + selected.join(u','));
  }
  // The fixture's item actions and observer append here too, so this single list shows the
  // relative order of all three reactions.
  QStringList events;
};

class AMButtonBarTest : public ::testing::Test {
 protected:
  AMButtonBarTest() {
    // The size fixes the expected geometry: 18-high items sit at y 2.5 in a 24-high bar and at y 6
    // in a 31-high one, which fits (height - 18) / 2 - 0.5.
    bar.resize(300, 24);
    for (const char *name : {"Images", "Videos", "Both"}) {
      auto item = AMButtonBarItem::itemWithIdentifier(QString::fromLatin1(name));
      // Captures this, so the action records into the fixture's recorder even when a different
      // delegate is installed later.
      item->setAction([this](AMButtonBarItem &sender) {
        recorder.events.append("action:" + sender.itemIdentifier());
      });
      bar.addItem(item);
    }
    bar.setDelegate(&recorder);
    // Registered with &bar as its object and kept by token, so the destructor can remove exactly
    // this observer from the process-wide default center.
    mToken = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(AMButtonBarSelectionDidChangeNotification),
        [this](const Notification &n) {
          // Reads the "selectedItems" entry of userInfo as a string list; a missing entry would
          // record just "posted:".
          recorder.events.append(
              "posted:" +
              n.userInfo.value(QStringLiteral("selectedItems")).toStringList().join(u','));
        },
        &bar);
  }
  // The default center outlives the fixture, and the lambda captures this; left registered, a
  // later notification would run it on a destroyed fixture.
  ~AMButtonBarTest() override { NotificationCenter::defaultCenter().removeObserver(mToken); }

  // Clicks aim at each frame's centre, rounded to whole pixels, so they always land inside the
  // item.
  QPoint centreOf(int index) { return bar.frameForItemAtIndex(index).center().toPoint(); }

  // Declared before bar, so members are destroyed in reverse order: bar goes first and never holds
  // a pointer to a destroyed delegate.
  Recorder recorder;
  AMButtonBar bar;
  NotificationCenter::Token mToken = 0;
};

TEST_F(AMButtonBarTest, LaysItemsOutFromTheLeftCentredInTheBar) {
  bar.layoutItemsIfNeeded();
  const QFontMetricsF metrics(bar.buttonCell().font());
  // Cap radius of an 18-high pill, less 1.5: 7.5.
  const double r = 18 / 2.0 - 1.5;
  const double a = metrics.ascent() / 2;
  // Horizontal depth at which a circle of radius r reaches half the ascent, r - sqrt(r² - a²),
  // plus r/4, rounded up. With an ascent of 10: 7.5 - sqrt(56.25 - 25) ≈ 1.91, plus 1.875 gives
  // 3.79, rounded up to 4. The max(…, 0) keeps sqrt finite if the ascent exceeds the cap.
  const double end = std::ceil(r - std::sqrt(std::max(r * r - a * a, 0.0)) + r / 4);
  double x = 8;
  for (int i = 0; i < 3; ++i) {
    const auto item = bar.itemAtIndex(i);
    // Each item is as wide as its rounded-up title plus end + 3 on both sides. With end 4 and a
    // 40.2 advance: 14 + 41 = 55.
    const double width = 2 * (end + 3) + std::ceil(metrics.horizontalAdvance(item->title()));
    EXPECT_EQ(item->frame(), QRectF(x, 2.5, width, 18)) << item->title().toStdString();
    // Items are separated by a 2-point gap, starting from x 8.
    x += width + 2;
  }
  // The walk stops at the first item right of the point; gaps hit nothing.
  EXPECT_EQ(bar.itemAtPoint(centreOf(1)), bar.itemAtIndex(1));
  // One point past item 1's right edge lies in the gap before item 2.
  EXPECT_EQ(bar.itemAtPoint(QPointF(bar.frameForItemAtIndex(1).right() + 1, 12)), nullptr);
  EXPECT_EQ(bar.itemAtPoint(QPointF(290, 12)), nullptr);
  // A taller bar moves the items down; an item added later is laid out again.
  bar.resize(300, 31);
  // Adding an item after the resize forces a new layout, so the new frame reflects the 31-high
  // bar.
  bar.addItem(AMButtonBarItem::itemWithIdentifier(QStringLiteral("X")));
  EXPECT_EQ(bar.frameForItemAtIndex(3).y(), 6);
}

TEST_F(AMButtonBarTest, ClickingTheSelectedItemPostsNothing) {
  bar.show();
  // A programmatic selection reaches the item action, then the delegate, then the notification.
  bar.selectItemWithIdentifier(QStringLiteral("Both"));
  EXPECT_EQ(recorder.events, (QStringList{"action:Both", "delegate:Both", "posted:Both"}));
  recorder.events.clear();

  // Re-selecting the selected item, naming an unknown identifier, and passing two identifiers to a
  // single-selection bar must each leave the selection and the recorder untouched.
  bar.selectItemWithIdentifier(QStringLiteral("Both"));
  bar.selectItemWithIdentifier(QStringLiteral("Nothing"));
  bar.selectItemsWithIdentifiers({QStringLiteral("Images"), QStringLiteral("Videos")});
  // A click on the already-selected item must not re-run its action.
  QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(2));
  EXPECT_TRUE(recorder.events.isEmpty()) << recorder.events.join(u' ').toStdString();
  EXPECT_EQ(bar.selectedItemIdentifier(), QStringLiteral("Both"));

  // Choosing a different item by mouse runs the same three-step sequence and replaces the
  // selection.
  QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(0));
  EXPECT_EQ(recorder.events, (QStringList{"action:Images", "delegate:Images", "posted:Images"}));
  EXPECT_EQ(bar.selectedItemIdentifiers(), QStringList{QStringLiteral("Images")});
}

TEST_F(AMButtonBarTest, MultipleSelectionTogglesAndListsInBarOrder) {
  bar.setAllowsMultipleSelection(true);
  // Identifiers are given out of bar order; the result and the notification list them in bar
  // order.
  bar.selectItemsWithIdentifiers({QStringLiteral("Both"), QStringLiteral("Images")});
  EXPECT_EQ(bar.selectedItemIdentifiers(), (QStringList{"Images", "Both"}));
  EXPECT_EQ(recorder.events.last(), QStringLiteral("posted:Images,Both"));
  // In multiple-selection mode, selecting a selected item turns it off; the notification carries
  // only what remains.
  bar.selectItemWithIdentifier(QStringLiteral("Images"));
  EXPECT_EQ(recorder.events.last(), QStringLiteral("posted:Both"));
}

TEST_F(AMButtonBarTest, PressSlideReleaseSelectsTheItemReleasedOn) {
  bar.show();
  bar.selectItemWithIdentifier(QStringLiteral("Both"));
  recorder.events.clear();

  // While the button is held, the pressed item is active and drawn on, even though it is not yet
  // selected.
  QTest::mousePress(&bar, Qt::LeftButton, {}, centreOf(0));
  EXPECT_TRUE(bar.itemAtIndex(0)->isActive());
  EXPECT_TRUE(bar.itemAtIndex(0)->isOn());  // shown on while held
  // Dragging off the pressed item drops its pressed look and schedules a re-check instead of
  // taking the new item at once.
  QTest::mouseMove(&bar, centreOf(1));
  EXPECT_FALSE(bar.itemAtIndex(0)->isActive());
  EXPECT_FALSE(bar.itemAtIndex(0)->isOn());  // let go again
  EXPECT_TRUE(bar.isRecheckPending());
  // No further mouse event is sent, so only the scheduled re-check can make item 1 active;
  // waitUntil polls until it does or times out.
  EXPECT_TRUE(test::waitUntil([&] { return bar.itemAtIndex(1)->isActive(); }))
      << "the re-check did not take the second item up";
  // Releasing over item 1 selects it and ends the pending re-check.
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, centreOf(1));
  EXPECT_FALSE(bar.isRecheckPending());
  EXPECT_EQ(bar.selectedItemIdentifier(), QStringLiteral("Videos"));
  EXPECT_EQ(recorder.events, (QStringList{"action:Videos", "delegate:Videos", "posted:Videos"}));

  // Released outside every item: nothing changes and the re-check ends.
  recorder.events.clear();
  // Pressed on item 0 but dragged to and released at x 290, which holds no item, so nothing is
  // selected or recorded.
  QTest::mousePress(&bar, Qt::LeftButton, {}, centreOf(0));
  QTest::mouseMove(&bar, QPoint(290, 12));
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(290, 12));
  EXPECT_FALSE(bar.isRecheckPending());
  EXPECT_EQ(bar.selectedItemIdentifier(), QStringLiteral("Videos"));
  EXPECT_TRUE(recorder.events.isEmpty());
}

TEST_F(AMButtonBarTest, ReCheckStopsWhenTheBarIsHiddenOrDestroyed) {
  bar.show();
  // A press on no item also starts the re-check.
  QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(290, 12));  // on no item: re-checks
  EXPECT_TRUE(bar.isRecheckPending());
  // Hiding the bar must cancel the pending re-check.
  bar.hide();
  EXPECT_FALSE(bar.isRecheckPending());

  // A separate bar with no observer and no delegate, used only to destroy a bar while its re-check
  // is pending.
  auto other = std::make_unique<AMButtonBar>();
  other->resize(200, 24);
  other->addItem(AMButtonBarItem::itemWithIdentifier(QStringLiteral("A")));
  other->show();
  QTest::mousePress(other.get(), Qt::LeftButton, {}, QPoint(190, 12));
  EXPECT_TRUE(other->isRecheckPending());
  other.reset();
  // Waits two re-check periods so that any timer still aimed at the destroyed bar would have
  // fired.
  test::pauseFor(2 * AMButtonBar::kRecheckMs);  // a pending re-check of a gone bar would crash here
}

TEST_F(AMButtonBarTest, DisabledItemsNeitherHighlightNorReact) {
  bar.show();
  const auto videos = bar.itemAtIndex(1);
  videos->setEnabled(false);
  QTest::mouseMove(&bar, centreOf(1));
  EXPECT_FALSE(videos->isMouseOver());
  // The enabled neighbour still gets hover, so the missing hover on item 1 comes from its disabled
  // state.
  QTest::mouseMove(&bar, centreOf(0));
  EXPECT_TRUE(bar.itemAtIndex(0)->isMouseOver());
  QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(1));
  EXPECT_FALSE(videos->isOn());
  EXPECT_TRUE(recorder.events.isEmpty());
}

TEST_F(AMButtonBarTest, TheDelegateIsHeldWeakly) {
  auto delegate = std::make_unique<Recorder>();
  bar.setDelegate(delegate.get());
  EXPECT_TRUE(bar.delegateRespondsToSelectionDidChange());
  // After the delegate is destroyed, the next selection must reach only the fixture's action and
  // observer.
  delegate.reset();
  bar.selectItemWithIdentifier(QStringLiteral("Images"));  // no call into the gone delegate
  EXPECT_EQ(recorder.events.last(), QStringLiteral("posted:Images"));
  // A plain QObject is not an AMButtonBarDelegate, so the bar reports no responder.
  QObject plain;
  bar.setDelegate(&plain);
  EXPECT_FALSE(bar.delegateRespondsToSelectionDidChange());
}

TEST_F(AMButtonBarTest, ItemsAreButtonsForAssistiveTools) {
  bar.show();
  bar.layoutItemsIfNeeded();
  // One QPushButton child per item, named after the item and placed on its pixel-aligned frame;
  // clicking it selects the item as a mouse click would.
  const auto buttons = bar.findChildren<QPushButton *>();
  ASSERT_EQ(buttons.size(), 3);
  EXPECT_EQ(buttons[1]->accessibleName(), QStringLiteral("Videos"));
  EXPECT_EQ(QRectF(buttons[1]->geometry()), bar.frameForItemAtIndex(1).toAlignedRect());
  buttons[1]->click();
  EXPECT_EQ(bar.selectedItemIdentifier(), QStringLiteral("Videos"));
}

// One row of the look table: the four inputs (enabled, on, highlighted, over), then the expected
// control colour key, disabled flag, inner path, optional upper shadow, and text colour and shadow
// keys.
struct LookCase {
  bool enabled, on, highlighted, over;
  AMBBCKey control;
  bool disabled, inner;
  std::optional<AMBBCKey> upper;
  AMBBCKey text, textShadow;
};

TEST(AMButtonBarCellTest, LookTableFirstMatchWins) {
  using K = AMBBCKey;
  // The first two rows are disabled yet highlighted and hovered, and still get the plain Off or On
  // look with the disabled flag. An enabled, off, highlighted row gets the mouse-down look despite
  // hover, so earlier conditions override later ones.
  const LookCase cases[] = {
      {false,
       false,
       true,
       true,
       K::OffControlColor,
       true,
       false,
       {},
       K::OffTextColor,
       K::OffTextShadow},
      {false, true, true, true, K::OnControlColor, true, true, K::OnControlUpperShadow,
       K::OnTextColor, K::OnTextShadow},
      {true, false, true, true, K::MouseDownControlColor, false, true,
       K::MouseDownControlUpperShadow, K::MouseDownTextColor, K::MouseDownTextShadow},
      {true,
       false,
       false,
       true,
       K::OffMouseOverControlColor,
       false,
       false,
       {},
       K::OffMouseOverTextColor,
       K::OffMouseOverTextShadow},
      {true,
       false,
       false,
       false,
       K::OffControlColor,
       false,
       false,
       {},
       K::OffTextColor,
       K::OffTextShadow},
      {true, true, false, true, K::OnMouseOverControlColor, false, true,
       K::OnMouseOverControlUpperShadow, K::OnMouseOverTextColor, K::OnMouseOverTextShadow},
      {true, true, false, false, K::OnControlColor, false, true, K::OnControlUpperShadow,
       K::OnTextColor, K::OnTextShadow},
  };
  for (const LookCase &c : cases) {
    const AMButtonBarLook look = AMButtonBarCell::lookFor(c.enabled, c.on, c.highlighted, c.over);
    // Each row's failures are labelled with its control-colour key name.
    SCOPED_TRACE(amBBCKeyName(c.control).toStdString());
    EXPECT_EQ(look.controlColor, c.control);
    EXPECT_EQ(look.disabled, c.disabled);
    EXPECT_EQ(look.innerPath, c.inner);
    EXPECT_EQ(look.upperShadow, c.upper);
    EXPECT_EQ(look.textColor, c.text);
    EXPECT_EQ(look.textShadow, c.textShadow);
  }
}

TEST(AMButtonBarCellTest, StylesFallBackToTheDefaultTable) {
  // The default table holds one entry per key.
  EXPECT_EQ(AMButtonBarCell::defaultStyles().size(), std::size_t(kAMBBCKeyCount));
  EXPECT_EQ(amBBCKeyName(AMBBCKey::OnMouseOverControlLowerShadow),
            QStringLiteral("AMBBCKeyOnMouseOverControlLowerShadow"));
  AMButtonBarCell cell;
  EXPECT_EQ(cell.colorForKey(AMBBCKey::OnControlColor), QColor::fromRgbF(0.6, 0.6, 0.6, 1));
  // Some keys have no default value, so these lookups come back empty.
  EXPECT_FALSE(cell.shadowForKey(AMBBCKey::OffMouseOverTextShadow));
  EXPECT_FALSE(cell.numberForKey(AMBBCKey::TextYOffset));

  // The current styles mix a real colour, explicit nulls (monostate), a number stored under a
  // colour key, and a number for TextYOffset.
  cell.setCurrentCellStyles(AMButtonBarStyles{{AMBBCKey::OnControlColor, QColor(255, 211, 58)},
                                              {AMBBCKey::OffTextColor, std::monostate{}},
                                              {AMBBCKey::OnTextColor, 3.0},  // the wrong kind
                                              {AMBBCKey::OffTextShadow, std::monostate{}},
                                              {AMBBCKey::TextYOffset, 2.0}});
  EXPECT_EQ(cell.colorForKey(AMBBCKey::OnControlColor), QColor(255, 211, 58));
  // A key present with a null value, or with the wrong kind of value, yields black rather than the
  // default table's entry.
  EXPECT_EQ(cell.colorForKey(AMBBCKey::OffTextColor), QColor(Qt::black));  // null draws black
  EXPECT_EQ(cell.colorForKey(AMBBCKey::OnTextColor), QColor(Qt::black));
  EXPECT_FALSE(cell.shadowForKey(AMBBCKey::OffTextShadow));
  // A key absent from the current styles falls back to the default table, here 0.5 grey.
  EXPECT_EQ(cell.colorForKey(AMBBCKey::MouseDownControlColor),
            QColor::fromRgbF(0.5, 0.5, 0.5, 1));  // lacking
  EXPECT_EQ(cell.numberForKey(AMBBCKey::TextYOffset), 2.0);
  cell.calculateLayoutForFrame(QRectF(10, 3, 60, 18));
  // The text rectangle's y is frame y 3, plus 1.5, plus the TextYOffset of 2: 6.5.
  EXPECT_EQ(cell.textRect().y(), 3 + 1.5 + 2.0);
}

TEST_F(AMButtonBarTest, ItemStylesReplaceTheBarsAndDrawAtTheirOwnPlace) {
  const QColor onColour(255, 211, 58);
  const QColor itemColour(20, 120, 220);
  bar.setBarStyles(AMButtonBarStyles{{AMBBCKey::OnControlColor, onColour}});
  // Item 2's own styles set only OffControlColor; it is off, so it must draw in that colour rather
  // than any bar colour.
  bar.itemAtIndex(2)->setBarItemStyles(AMButtonBarStyles{{AMBBCKey::OffControlColor, itemColour}});
  bar.itemAtIndex(1)->setEnabled(false);
  // Images is selected, so item 0 draws with the bar's OnControlColor.
  bar.selectItemWithIdentifier(QStringLiteral("Images"));
  bar.layoutItemsIfNeeded();
  // Rendered offscreen into a transparent image, so the pixels sampled come from the bar alone.
  QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  bar.render(&image);
  const auto sample = [&](int index) {
    const QRectF f = bar.frameForItemAtIndex(index);
    return QPoint(int(f.x() + 6), int(f.center().y()));  // inside the pill, left of the title
  };
  // Colours must match within a tolerance of 6, which allows for antialiasing at the sampled
  // pixel.
  EXPECT_TRUE(test::pixelNear(image, sample(0).x(), sample(0).y(), onColour, 6));
  EXPECT_TRUE(test::pixelNear(image, sample(2).x(), sample(2).y(), itemColour, 6));
  test::saveScreenshot(image, QStringLiteral("AMButtonBar"));
}

}  // namespace
}  // namespace vesk
