// The menu tab: rows hit from the footer up, the width of the widest title, and a choice running
// its action with the button.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTest>

#include "support/Wait.h"
#include "widgets/HVNMenuTabButton.h"
#include "widgets/HVNMenuTabView.h"

namespace vesk {
namespace {

TEST(HVNMenuTabView, WidthComesFromTheWidestTitleAndRowsCountFromTheFooter) {
  HVNMenuTabView view;
  view.addItem("A much longer title than the rest", {});
  view.addItem("Short", {});
  view.addItem("Mid title", {});
  const QFontMetrics metrics(HVNMenuTabView::menuFont());
  EXPECT_EQ(view.itemWidth(), metrics.horizontalAdvance("A much longer title than the rest") + 12)
      << "not the width of the title added last";
  EXPECT_EQ(view.itemHeight(), metrics.height() + 2);
  EXPECT_EQ(view.width(), view.itemWidth());
  EXPECT_EQ(view.height(), view.itemHeight() * 3 + 8);

  // Point (view coordinates, y down) -> selected row: 0 is the last added, just above the footer.
  const int h = view.height(), rowH = view.itemHeight();
  struct Case {
    QPointF point;
    std::optional<int> row;
    std::optional<QString> title;
  };
  for (const Case &c : {Case{{5, h - 4.0 - rowH / 2.0}, 0, "Mid title"},
                        Case{{5, h - 4.0 - rowH * 1.5}, 1, "Short"},
                        Case{{5, 4.0 + rowH / 2.0}, 2, "A much longer title than the rest"},
                        Case{{5, h - 2.0}, std::nullopt, std::nullopt},  // the footer
                        Case{{5, 2.0}, std::nullopt, std::nullopt},      // the header
                        Case{{0, h / 2.0}, std::nullopt, std::nullopt},  // the left edge
                        Case{{view.itemWidth() + 1.0, h / 2.0}, std::nullopt, std::nullopt}}) {
    view.selectAtPoint(c.point);
    EXPECT_EQ(view.itemSelected(), c.row) << c.point.x() << "," << c.point.y();
    EXPECT_EQ(view.selectedItem(), c.title);
  }
}

TEST(HVNMenuTabButton, AChoiceClosesTheListAndRunsItsActionWithTheButton) {
  QWidget window;
  window.resize(200, 100);
  auto *button = new HVNMenuTabButton("Tab", &window);
  button->setGeometry(20, 20, 120, 40);
  QStringList chosen;
  button->addItem("First", [&](HVNMenuTabButton &b) { chosen << "First:" + b.text(); });
  button->addItem("Second", [&](HVNMenuTabButton &b) { chosen << "Second:" + b.text(); });
  window.show();
  ASSERT_TRUE(test::waitUntilExposed(window));
  EXPECT_EQ(button->subButton().accessibleName(), "Show Menu");
  EXPECT_EQ(button->subButton().geometry(), QRect(120 - 24, 40 - 17 - 10, 16, 10));

  button->subButton().click();  // as an assistive tool presses it
  ASSERT_TRUE(button->isMenuShown());
  EXPECT_TRUE(button->isChecked());
  EXPECT_EQ(button->menuWindow()->objectName(), "HVNMenuTabWindow");
  HVNMenuTabView &view = button->view();
  const QPoint onFirst(
      10, view.height() - 4 - view.itemHeight() - view.itemHeight() / 2);  // row 1: "First"
  QTest::mousePress(&view, Qt::LeftButton, {}, onFirst);
  QTest::mouseRelease(&view, Qt::LeftButton, {}, onFirst);
  EXPECT_EQ(chosen, QStringList{"First:Tab"});
  EXPECT_FALSE(button->isMenuShown());
  EXPECT_FALSE(button->isChecked());

  // Closed without a choice: nothing runs.
  button->showMenuTab();
  button->view().unselectItem();
  button->closeMenuTab();
  EXPECT_EQ(chosen.size(), 1);
}

}  // namespace
}  // namespace vesk
