/*
 * Checks the undo stack through a small value type whose setter records its own inverse. Each test
 * builds a fresh UndoManager and drives it with direct calls: grouping, undo and redo,
 * registration pauses, removal by target and the change listener. The expected values come from
 * tracing which inverses each step holds and the reverse order in which they run.
 */
#include <gtest/gtest.h>

#include "editors/model/UndoManager.h"

#include <QStringList>

namespace vesk {
namespace {

// A value with undoable sets, the way graphics register their inverses.
struct Counter {
  // Held by reference, so the manager must outlive the Counter; the tests declare it first in the
  // same scope.
  UndoManager &undo;
  int value = 0;
  void set(int v) {
    // The old value is captured before the assignment, so the inverse restores what was there
    // before this call.
    const int old = value;
    // The inverse calls set again, so running it during undo registers the opposite action; the
    // redo checks in these tests rely on that.
    undo.registerUndo(this, [this, old] { set(old); });
    value = v;
  }
};

TEST(UndoManagerTest, OneGroupIsOneStepAndRedoReappliesIt) {
  UndoManager undo;
  Counter a{undo}, b{undo};
  undo.beginUndoGrouping();
  a.set(1);
  // Inside a group, the three inverses run in reverse order on undo: a back to 1, b back to 0,
  // then a back to 0.
  b.set(2);
  a.set(3);
  undo.endUndoGrouping();
  b.set(4);  // outside any group: a step of its own
  EXPECT_EQ(undo.undoStepCount(), 2u);

  // The first undo takes only the ungrouped step, so b returns to 2 and a keeps 3.
  undo.undo();
  EXPECT_EQ(b.value, 2);
  EXPECT_EQ(a.value, 3);
  undo.undo();
  EXPECT_EQ(a.value, 0);
  EXPECT_EQ(b.value, 0);
  EXPECT_FALSE(undo.canUndo());

  undo.redo();
  EXPECT_EQ(a.value, 3);
  EXPECT_EQ(b.value, 2);
  undo.redo();
  EXPECT_EQ(b.value, 4);
  EXPECT_FALSE(undo.canRedo());
  undo.undo();
  undo.undo();
  EXPECT_EQ(a.value, 0);
}

TEST(UndoManagerTest, NestedGroupsCloseWithTheOutermostAndEmptyGroupsLeaveNoStep) {
  UndoManager undo;
  Counter a{undo};
  undo.beginUndoGrouping();
  undo.beginUndoGrouping();
  a.set(1);
  undo.endUndoGrouping();
  // The inner end only lowers the nesting level; no step exists until the outer group closes.
  EXPECT_EQ(undo.undoStepCount(), 0u);  // still open
  a.set(2);
  undo.endUndoGrouping();
  EXPECT_EQ(undo.undoStepCount(), 1u);
  undo.beginUndoGrouping();
  undo.endUndoGrouping();
  // An end with no group open leaves the count at 1.
  undo.endUndoGrouping();  // unbalanced: ignored
  EXPECT_EQ(undo.undoStepCount(), 1u);
}

TEST(UndoManagerTest, UndoClosesAnOpenGroupFirst) {
  UndoManager undo;
  Counter a{undo};
  undo.beginUndoGrouping();
  a.set(5);
  // Undo with a group still open closes it first and then reverts it, so the level drops to 0.
  undo.undo();
  EXPECT_EQ(a.value, 0);
  EXPECT_EQ(undo.groupingLevel(), 0);
}

TEST(UndoManagerTest, ANewChangeDropsTheRedoSteps) {
  UndoManager undo;
  Counter a{undo};
  a.set(1);
  undo.undo();
  ASSERT_TRUE(undo.canRedo());
  a.set(7);
  EXPECT_FALSE(undo.canRedo());
}

TEST(UndoManagerTest, RegistrationCanBeSwitchedOffAndNests) {
  UndoManager undo;
  Counter a{undo};
  {
    UndoRegistrationPause outer(undo);
    {
      UndoRegistrationPause inner(undo);
      a.set(1);
    }
    a.set(2);
  }
  EXPECT_FALSE(undo.canUndo());
  a.set(3);
  EXPECT_TRUE(undo.canUndo());
}

TEST(UndoManagerTest, RemovingATargetsActionsKeepsTheOthersAndDropsEmptySteps) {
  UndoManager undo;
  Counter a{undo}, b{undo};
  a.set(1);                 // step 1: a only
  {
    UndoGroup group(undo);  // step 2: a and b
    a.set(2);
    b.set(2);
  }
  b.set(3);                 // step 3: b only
  undo.undo();              // step 3 goes to redo
  // Removing b's actions empties step 3, so it is dropped along with the redo stack; step 2 keeps
  // only a's inverse; steps 1 and 2 remain.
  undo.removeAllActionsWithTarget(&b);
  EXPECT_EQ(undo.undoStepCount(), 2u);
  EXPECT_FALSE(undo.canRedo());
  undo.undo();
  EXPECT_EQ(a.value, 1);
  EXPECT_EQ(b.value, 2);  // b's action was dropped from the step
  undo.undo();
  EXPECT_EQ(a.value, 0);
  EXPECT_FALSE(undo.canUndo());
}

TEST(UndoManagerTest, TellsItsListenerOfEveryChange) {
  UndoManager undo;
  Counter a{undo};
  int changes = 0;
  undo.setChangeListener([&] { ++changes; });
  a.set(1);
  undo.undo();
  undo.redo();
  // One call for each of set, undo and redo, so 3.
  EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace vesk
