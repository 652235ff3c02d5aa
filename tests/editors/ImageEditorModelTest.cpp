/*
 * Checks the image editor model through the shared model fixture. Graphics stack in the order they
 * are added, with the last one on top, and an undone deletion puts a graphic back at its old
 * index. Undo steps keep deleted graphics alive, and hit testing picks the topmost graphic under a
 * point. Each change posts a model-updated notification carrying the rectangle it touched. Moves,
 * colour changes and finished handle drags each record one undo step. Tests read the graphic list
 * through order() and drive undo through the fixture model's undo manager.
 */
#include <gtest/gtest.h>

#include "GraphicFixtures.h"
#include "core/NotificationNames.h"
#include "platform/NotificationCenter.h"

namespace vesk {
namespace {

using test::ModelFixture;
using Rect = HVNEditorGraphicRectangle;

class ImageEditorModelTest : public ::testing::Test {
 protected:
  ModelFixture f;
  // Shortcut to the undo manager owned by the fixture's model; the tests undo and redo through it
  // rather than through model calls.
  UndoManager &undo() { return f.model.undoManager(); }
  // Snapshot of the model's graphics as raw pointers, from bottom to top, so an expected order can
  // be written as a vector of the shared pointers' get() values.
  std::vector<HVNEditorGraphic *> order() const {
    std::vector<HVNEditorGraphic *> list;
    for (const auto &g : f.model.graphics()) list.push_back(g.get());
    return list;
  }
};

TEST_F(ImageEditorModelTest, NewGraphicsGoOnTopAndAnUndoneDeletionReturnsToItsIndex) {
  auto a = f.add<Rect>({10, 10}, {50, 50});
  auto b = f.add<Rect>({20, 20}, {60, 60});
  auto c = f.add<Rect>({30, 30}, {70, 70});
  EXPECT_EQ(order(), (std::vector<HVNEditorGraphic *>{a.get(), b.get(), c.get()}));
  EXPECT_TRUE(f.model.dirty());

  // b sits in the middle, so the undo below must bring it back at index 1 between a and c, not on
  // top; redo removes it again.
  f.model.deleteGraphic(b);
  EXPECT_EQ(order(), (std::vector<HVNEditorGraphic *>{a.get(), c.get()}));
  undo().undo();
  EXPECT_EQ(order(), (std::vector<HVNEditorGraphic *>{a.get(), b.get(), c.get()}));
  undo().redo();
  EXPECT_EQ(order(), (std::vector<HVNEditorGraphic *>{a.get(), c.get()}));
}

TEST_F(ImageEditorModelTest, DeletingAGraphicNotInTheListChangesNothing) {
  auto a = f.add<Rect>({10, 10}, {50, 50});
  // make builds a graphic without adding it to the model, so deleting it must record no undo step
  // and leave the list alone.
  auto stranger = f.make<Rect>({0, 0}, {5, 5});
  const std::size_t steps = undo().undoStepCount();
  f.model.deleteGraphic(stranger);
  EXPECT_EQ(undo().undoStepCount(), steps);
  EXPECT_EQ(order(), (std::vector<HVNEditorGraphic *>{a.get()}));
}

TEST_F(ImageEditorModelTest, AGraphicHeldByUndoStaysAlive) {
  std::weak_ptr<Rect> weak;
  {
    auto a = f.add<Rect>({10, 10}, {50, 50});
    weak = a;
    f.model.deleteGraphic(a);
  }
  EXPECT_FALSE(weak.expired());
  undo().undo();
  ASSERT_EQ(f.model.graphics().size(), 1u);
  EXPECT_EQ(f.model.graphics()[0].get(), weak.lock().get());
}

TEST_F(ImageEditorModelTest, TheTopmostHitGraphicIsUnderThePoint) {
  auto below = f.add<Rect>({10, 10}, {100, 100});
  auto above = f.add<Rect>({50, 50}, {150, 150});
  // (75, 75) lies inside both rectangles and the later-added one wins; (20, 20) lies only in the
  // lower one; (300, 250) lies in neither and gives null.
  EXPECT_EQ(f.model.graphicUnderPoint({75, 75}), above);
  EXPECT_EQ(f.model.graphicUnderPoint({20, 20}), below);
  EXPECT_EQ(f.model.graphicUnderPoint({300, 250}), nullptr);
}

TEST_F(ImageEditorModelTest, ChangesPostModelUpdatedWithTheRectangleTheyTouched) {
  std::vector<QVariant> rects;
  // Observes only notifications whose sender is the fixture's model and collects each one's
  // changed-rect entry; two are expected, one for the add and one for the move.
  const auto token = NotificationCenter::defaultCenter().addObserver(
      QString::fromLatin1(ModelUpdated),
      [&](const Notification &n) { rects.push_back(n.userInfo.value(ImageEditorModel::kChangedRect)); },
      &f.model);
  auto a = f.add<Rect>({10, 10}, {50, 50});
  a->moveToPointValue({110, 10});
  NotificationCenter::defaultCenter().removeObserver(token);
  ASSERT_EQ(rects.size(), 2u);
  // The add spans (10,10) to (50,50), so its 40 by 40 box must be inside the first rect; moving to
  // x 110 spans x 10 to 150, hence the width of 140 below.
  EXPECT_TRUE(rects[0].toRectF().contains(QRectF(10, 10, 40, 40)));
  // The move touched the old and the new place.
  EXPECT_TRUE(rects[1].toRectF().contains(QRectF(10, 10, 140, 40)));
}

TEST_F(ImageEditorModelTest, MovesHandleDragsAndColoursAreEachOneStep) {
  auto a = f.add<Rect>({10, 10}, {50, 50});
  a->moveToPointValue({20, 30});
  // The first point goes to the target and the second shifts by the same offset, here 10 across
  // and 20 down, from (50, 50) to (60, 70).
  EXPECT_EQ(a->points(), (QList<QPointF>{{20, 30}, {60, 70}}));
  // Only the first change records a step, since the second sets the same colour; the undo below
  // shows that the stroke colour started as red.
  a->changeColor(Qt::blue);
  a->changeColor(Qt::blue);  // no change, no step
  const QList<QPointF> start = a->points();
  // The two handle moves are live edits; finishHandleDrag, given the starting points, records the
  // whole drag as one step, so one undo returns to start.
  a->moveHandle(GraphicHandle::MoveSecondPoint, {80, 90});
  a->moveHandle(GraphicHandle::MoveSecondPoint, {90, 95});
  a->finishHandleDrag(start);
  EXPECT_EQ(a->points(), (QList<QPointF>{{20, 30}, {90, 95}}));

  // Steps come back in reverse order: the drag, the colour change, the move, then the add, which
  // leaves the model empty.
  undo().undo();
  EXPECT_EQ(a->points(), start);
  undo().undo();
  EXPECT_EQ(a->strokeColor(), QColor(Qt::red));
  undo().undo();
  EXPECT_EQ(a->points(), (QList<QPointF>{{10, 10}, {50, 50}}));
  undo().undo();
  EXPECT_TRUE(f.model.graphics().empty());
}

}  // namespace
}  // namespace vesk
