// The program's region selector keys: Escape cancels; "?" cancels and opens the hosting service's
// short link only when the clipboard holds one; the selector's colours and snapping.
#include "capture/OrvaneRegionSelector.h"

#include "capture/CGRegionSelectorView.h"
#include "platform/DesktopOpener.h"
#include "support/TableRows.h"
#include "support/Wait.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <optional>
#include <gtest/gtest.h>

namespace vesk {
namespace {

struct Parent : OrvaneRegionSelectorProtocol {
  int cancels = 0;
  bool overlay = false;
  std::optional<QRectF> selected;
  QList<int> panelKeys;  // the keys the panel took
  void regionSelected(const QRectF &rect) override { selected = rect; }
  void regionCanceled() override { ++cancels; }
  bool webcamOn() override { return overlay; }
  bool panelKeyPressed(const QKeyEvent &event) override {
    if (!selected || event.key() == Qt::Key_Escape) return false;
    panelKeys << event.key();
    return true;
  }
};

class Keys : public ::testing::Test {
 protected:
  Parent parent;
  OrvaneRegionSelector selector;
  QStringList opened;
  void SetUp() override {
    selector.setParentObject(&parent);
    DesktopOpener::setStandIn([this](const QUrl &url) {
      opened << url.toString();
      return true;
    });
  }
  void TearDown() override { DesktopOpener::setStandIn({}); }
  void press(int key, const QString &text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(selector.fullScreenViews().front(), &event);
  }
};

TEST_F(Keys, EscapeCancels) {
  ASSERT_FALSE(selector.fullScreenViews().empty());
  press(Qt::Key_Escape, QString());
  EXPECT_EQ(parent.cancels, 1);
  press(Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(parent.cancels, 1);
}

TEST_F(Keys, QuestionMarkOpensOnlyAShortLink) {
  QApplication::clipboard()->setText(QStringLiteral("https://example.org/t/abc"));
  press(Qt::Key_Question, QStringLiteral("?"));
  EXPECT_EQ(parent.cancels, 0);
  EXPECT_TRUE(opened.isEmpty());
  const QString link = OrvaneRegionSelector::shortLinkPrefix() + "abc";
  QApplication::clipboard()->setText(link);
  press(Qt::Key_Question, QStringLiteral("?"));
  EXPECT_EQ(parent.cancels, 1);
  EXPECT_EQ(opened, QStringList{link});
}

// A busy selector handles a quick drag after the pointer has gone on elsewhere and the keys may
// have been let go: the selection still runs from where the button went down to where it came up,
// with the modifiers held at the release.
TEST_F(Keys, ADragSelectsFromThePressToTheReleaseWithTheKeysHeldThen) {
  ASSERT_FALSE(selector.fullScreenViews().empty());
  QWidget *view = selector.fullScreenViews().front();
  const QPoint origin = view->mapToGlobal(QPoint(0, 0));
  const struct {
    Qt::KeyboardModifiers atRelease;
    QSizeF selected;
  } cases[] = {{Qt::NoModifier, {200, 150}}, {Qt::ShiftModifier, {267, 150}}};
  test::forEachRow(cases, [&](const auto &c) {
    SCOPED_TRACE(int(c.atRelease));
    parent.selected.reset();
    selector.startSelecting();
    const auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
      QMouseEvent event(type, local, view->mapToGlobal(local), Qt::LeftButton, buttons, keys);
      QApplication::sendEvent(view, &event);
    };
    send(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, c.atRelease);
    send(QEvent::MouseMove, {200, 180}, Qt::LeftButton, c.atRelease);
    send(QEvent::MouseButtonRelease, {300, 250}, Qt::NoButton, c.atRelease);
    ASSERT_TRUE(parent.selected.has_value());
    EXPECT_EQ(parent.selected->size(), c.selected);
    EXPECT_EQ(parent.selected->left(), origin.x() + 100);
    selector.endSelecting();
  });
}

// From the keyboard alone: the arrows move the pointer (ten pixels, one with Alt), Return presses
// the button there and, again, releases it; once a selection is out, the panel beside it takes the
// keys first.
TEST_F(Keys, ArrowsMoveThePointerAndReturnPressesAndReleasesWhereItIs) {
  ASSERT_FALSE(selector.fullScreenViews().empty());
  QWidget *view = selector.fullScreenViews().front();
  const QPoint origin = view->mapToGlobal(QPoint(0, 0));
  selector.startSelecting();
  QCursor::setPos(origin + QPoint(100, 100));
  if (QCursor::pos() != origin + QPoint(100, 100)) GTEST_SKIP() << "platform cannot move the pointer";
  press(Qt::Key_Return, QStringLiteral("\r"));
  for (int i = 0; i < 20; ++i) press(Qt::Key_Right, QString());
  for (int i = 0; i < 15; ++i) press(Qt::Key_Down, QString());
  press(Qt::Key_Left, QString(), Qt::AltModifier);
  EXPECT_EQ(QCursor::pos(), origin + QPoint(299, 250));
  EXPECT_FALSE(parent.selected.has_value());
  press(Qt::Key_Enter, QStringLiteral("\r"), Qt::KeypadModifier);
  ASSERT_TRUE(parent.selected.has_value());
  EXPECT_EQ(parent.selected->size(), QSizeF(199, 150));
  EXPECT_EQ(parent.selected->left(), origin.x() + 100);

  press(Qt::Key_Tab, QStringLiteral("\t"));
  press(Qt::Key_Right, QString());
  EXPECT_EQ(parent.panelKeys, (QList<int>{Qt::Key_Tab, Qt::Key_Right}));
  EXPECT_EQ(QCursor::pos(), origin + QPoint(299, 250));  // the panel's arrow moved nothing here
  press(Qt::Key_Escape, QString());
  EXPECT_EQ(parent.cancels, 1);
  selector.endSelecting();
}

// The pointer is polled 60 times a second while it moves; without an input watch to wake it (no X
// server here) a still one only ten times (each poll is two round trips to the X server, a steady
// load with the selector left up). Motion over a view or a key brings the fast poll back at once.
TEST_F(Keys, AStillPointerIsPolledSlowlyUntilMotionOrAKey) {
  ASSERT_FALSE(selector.fullScreenViews().empty());
  QWidget *view = selector.fullScreenViews().front();
  selector.startSelecting();
  const int fast = selector.pollIntervalMs();
  const auto slowed = [&] {
    return test::waitUntil([&] { return selector.pollIntervalMs() > fast; }, 5000);
  };
  ASSERT_TRUE(slowed());
  EXPECT_EQ(selector.pollIntervalMs(), 100);
  QMouseEvent move(QEvent::MouseMove, QPointF(50, 60), view->mapToGlobal(QPointF(50, 60)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  EXPECT_EQ(selector.pollIntervalMs(), fast);
  ASSERT_TRUE(slowed());
  press(Qt::Key_Shift, QString());
  EXPECT_EQ(selector.pollIntervalMs(), fast);
  selector.endSelecting();
}

TEST(OrvaneSettings, SnappingAtFifteenWithTheSizeLabel) {
  OrvaneRegionSelector selector;
  ASSERT_FALSE(selector.fullScreenViews().empty());
  const auto &colors = selector.fullScreenViews().front()->colors();
  EXPECT_EQ(colors.selection, QColor::fromRgbF(1, 0.9f, 0, 1));
  EXPECT_EQ(colors.snappedDimension, QColor::fromRgbF(0, 0.9f, 0, 1));
  selector.model().setViews({{QRectF(0, 0, 1000, 800), 1.0}});
  selector.model().startSelecting(RegionSelectionModel::Start::Reset);
  selector.model().pointerMoved({100, 100});
  selector.model().mouseDown({100, 100});
  selector.model().mouseDragged({110, 110});
  selector.model().setModifiers(true, false, false);
  selector.model().pointerMoved({727, 570});
  EXPECT_EQ(selector.model().selection(), QRectF(100, 100, 640, 480)) << "within 15 of 640 x 480";
  EXPECT_TRUE(selector.model().viewState(0).showCaptureDimensions);
}

}  // namespace
}  // namespace vesk
