// The history grid's keys and clicks over a history of 100,000 captures, on X with the screen
// reader's bridge on when the test session gives it (the accessibility bus): Shift+End and
// Shift+Home select every capture, a click after them, a click that leaves one selected, Space
// and Shift-clicks, each leaving the selection, the current cell and what an assistive tool reads
// of the cells right. The captures live in memory only: a history of 100,000 folders would cost
// the disk more than the test.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "history/BinView.h"
#include "support/TableRows.h"
#include "support/Wait.h"
#include "widgets/HVNScrollView.h"

namespace vesk {
namespace {

constexpr int kCaptures = 100'000;

class BinViewLargeHistoryTest : public ::testing::Test {
 protected:
  // Capture n (1 ... kCaptures) is n seconds into a day: the newest, the last one, comes first.
  // Their files are never read: the grid lays out and draws an item without its thumbnail.
  void SetUp() override {
    std::vector<BinItem::Ptr> items;
    const QDateTime day(QDate(2026, 11, 30), QTime(0, 0), Qt::UTC);
    for (int n = 1; n <= kCaptures; ++n) {
      auto capture = CaptureInfo::create();
      capture->setFilePath(mDir.filePath(QString::number(n) + ".png"));
      capture->setFileType("png");
      capture->setTitle(QString::number(n));
      capture->setLastModified(day.addSecs(n));
      items.push_back(std::make_shared<BinItem>(capture));
    }
    // As the history window holds it.
    mArea.setWidgetResizable(true);
    mView = new BinView;
    mArea.setWidget(mView);
    mArea.resize(800, 600);
    mView->setItems(std::move(items));
    mArea.show();
    ASSERT_TRUE(test::waitUntilExposed(mArea));
    mView->setFocus();
    ASSERT_EQ(view().grid().cells().size(), std::size_t(kCaptures));
  }

  BinView &view() { return *mView; }
  const BinItem::Ptr &itemAt(int index) {
    return view().grid().cells()[std::size_t(index)]->binItem();
  }
  // The cell at `index` as an assistive tool reads it.
  QAccessibleInterface *accessibleCell(int index) {
    return QAccessible::queryAccessibleInterface(&view())->child(index);
  }
  // Clicked on its thumbnail, scrolled on screen first as a user scrolls to it.
  void click(int index, Qt::KeyboardModifiers modifiers = {}) {
    const QPoint centre = view().grid().cells()[std::size_t(index)]->thumbnailCenter().toPoint();
    const QPoint shown = view().mapTo(mArea.viewport(), centre);
    if (!mArea.viewport()->rect().contains(shown)) {
      QScrollBar *bar = mArea.verticalScrollBar();
      bar->setValue(bar->value() + shown.y() - mArea.viewport()->height() / 2);
    }
    QTest::mouseClick(&view(), Qt::LeftButton, modifiers, centre);
  }

  QTemporaryDir mDir;
  HVNScrollView mArea;
  BinView *mView = nullptr;  // owned by mArea
};

// Each step as a user gives it, and what the grid holds after it: the cells selected (as index
// ranges, in the order they were chosen) and the current cell.
TEST_F(BinViewLargeHistoryTest, KeysAndClicksSelectAcrossEveryCapture) {
  const int last = kCaptures - 1;
  const int columns = view().grid().columns();
  ASSERT_GT(columns, 1);
  ASSERT_EQ(itemAt(0)->mediaName(), QString::number(kCaptures));  // newest first
  struct Range {
    int from;
    int to;  // inclusive; below `from` for a range chosen backwards
  };
  struct Step {
    const char *name;
    std::function<void()> act;
    std::vector<Range> selected;
    int current;
  };
  const auto key = [this](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
    return [this, k, modifiers] { QTest::keyClick(&view(), k, modifiers); };
  };
  const auto clickOn = [this](int index, Qt::KeyboardModifiers modifiers = {}) {
    return [this, index, modifiers] { click(index, modifiers); };
  };
  const std::vector<Step> steps = {
      {"Home", key(Qt::Key_Home), {{0, 0}}, 0},
      {"Shift+End selects every capture", key(Qt::Key_End, Qt::ShiftModifier), {{0, last}}, last},
      {"a click on one of them keeps them all", clickOn(last - 1), {{0, last}}, last - 1},
      {"Shift+Home extends back from the click",
       key(Qt::Key_Home, Qt::ShiftModifier),
       {{last - 1, 0}},
       0},
      {"Shift+End again", key(Qt::Key_End, Qt::ShiftModifier), {{last - 1, last}}, last},
      {"Shift+Home", key(Qt::Key_Home, Qt::ShiftModifier), {{last - 1, 0}}, 0},
      {"End leaves the last alone", key(Qt::Key_End), {{last, last}}, last},
      {"Home, Right",
       [&] {
         key(Qt::Key_Home)();
         key(Qt::Key_Right)();
       },
       {{1, 1}},
       1},
      {"Shift+End from the second", key(Qt::Key_End, Qt::ShiftModifier), {{1, last}}, last},
      {"Ctrl+Home moves only the current cell",
       key(Qt::Key_Home, Qt::ControlModifier),
       {{1, last}},
       0},
      {"Space adds the first", key(Qt::Key_Space), {{1, last}, {0, 0}}, 0},
      {"a Shift-click takes one out",
       clickOn(columns, Qt::ShiftModifier),
       {{1, columns - 1}, {columns + 1, last}, {0, 0}},
       columns},
      {"a Shift-click puts it back",
       clickOn(columns, Qt::ShiftModifier),
       {{1, columns - 1}, {columns + 1, last}, {0, 0}, {columns, columns}},
       columns},
      {"Space takes it out again",
       key(Qt::Key_Space),
       {{1, columns - 1}, {columns + 1, last}, {0, 0}},
       columns},
      {"a click on it replaces them all", clickOn(columns), {{columns, columns}}, columns},
  };
  test::forEachRow(steps, [&](const Step &step) {
    step.act();
    std::vector<int> expected;
    for (const Range &range : step.selected) {
      const int direction = range.to >= range.from ? 1 : -1;
      for (int i = range.from;; i += direction) {
        expected.push_back(i);
        if (i == range.to) break;
      }
    }
    std::vector<int> selected;
    for (const BinItem::Ptr &item : view().grid().selectedItems())
      selected.push_back(view().grid().cellForItem(item.get())->index());
    EXPECT_EQ(selected.size(), expected.size());
    EXPECT_TRUE(selected == expected);
    ASSERT_NE(view().grid().currentCell(), nullptr);
    EXPECT_EQ(view().grid().currentCell()->index(), step.current);
    // What an assistive tool reads: the first, the current and the last cell.
    std::vector<bool> chosen(std::size_t(kCaptures), false);
    for (int i : expected) chosen[std::size_t(i)] = true;
    for (int i : {0, step.current, last}) {
      EXPECT_EQ(accessibleCell(i)->state().selected, chosen[std::size_t(i)]) << i;
      EXPECT_EQ(view().grid().isSelected(itemAt(i).get()), chosen[std::size_t(i)]) << i;
    }
  });
}

}  // namespace
}  // namespace vesk
