#include "capture/CGRegionSelectorView.h"
#include "support/Wait.h"

#include <QEvent>
#include <gtest/gtest.h>

namespace vesk {
namespace {

class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The selector hands every view its state at each pointer poll (60 a second): an unchanged state
// must not repaint, or a still pointer keeps a core busy.
TEST(CGRegionSelectorViewTest, AnUnchangedStateRepaintsNothing) {
  CGRegionSelectorView view;
  view.resize(400, 300);
  PaintCounter counter;
  view.installEventFilter(&counter);
  view.show();
  RegionSelectionModel::ViewState state;
  state.cursor = QPointF(100, 100);
  view.setState(state);
  ASSERT_TRUE(test::waitUntil([&] { return counter.paints > 0; }, 2000));
  test::runEventsFor(50);

  const int settled = counter.paints;
  for (int i = 0; i < 5; ++i) {
    view.setState(state);
    test::runEventsFor(20);
  }
  EXPECT_EQ(counter.paints, settled);

  state.cursor = QPointF(120, 100);
  view.setState(state);
  EXPECT_TRUE(test::waitUntil([&] { return counter.paints > settled; }, 2000));
}

}  // namespace
}  // namespace vesk
