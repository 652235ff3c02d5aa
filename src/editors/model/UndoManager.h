#pragma once

#include "core/UndoManaging.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace vesk {

// The image editor's undo manager. Each undo step is a group of actions; the canvas opens a group
// when a mouse button goes down and closes it when it comes up, so selecting a graphic and dragging
// it is one step. An action registered outside any group is a step of its own. Actions carry the
// object they act on, so every action of one object can be dropped (a text whose edit was
// abandoned). Actions registered while undoing become the redo step, and the other way round.
//
// GUI thread only.
class UndoManager final : public UndoManaging {
 public:
  using Action = std::function<void()>;
  using ChangeListener = std::function<void()>;

  void registerUndo(const void *target, Action action);

  void beginUndoGrouping();
  // Closes the innermost group; the outermost one becomes one step when it holds any action. A
  // call without an open group does nothing.
  void endUndoGrouping();
  int groupingLevel() const { return mGroupingLevel; }

  bool canUndo() const override;
  // Undoes the last step (closing an open group first).
  void undo() override;
  bool canRedo() const override;
  void redo() override;

  // Nested: registration is on again after as many enables as disables.
  void disableUndoRegistration() { ++mDisabled; }
  void enableUndoRegistration();

  void removeAllActions();
  // Drops every action aimed at `target` from both stacks and the open group; steps left empty go.
  void removeAllActionsWithTarget(const void *target);

  std::size_t undoStepCount() const { return mUndoStack.size(); }

  // Called after every change of what can be undone or redone.
  void setChangeListener(ChangeListener listener) { mChangeListener = std::move(listener); }

 private:
  struct Entry {
    const void *target = nullptr;
    Action action;
  };
  using Step = std::vector<Entry>;

  void closeOpenGroup();
  void runStep(std::vector<Step> &from, std::vector<Step> &to, bool &flag);
  void changed();

  std::vector<Step> mUndoStack;
  std::vector<Step> mRedoStack;
  Step mOpenGroup;
  Step *mCapture = nullptr;   // where registrations go while undoing or redoing
  int mGroupingLevel = 0;
  int mDisabled = 0;
  bool mUndoing = false;
  bool mRedoing = false;
  ChangeListener mChangeListener;
};

// Opens an undo group for the life of the object: one step for one keyboard or button command.
class UndoGroup {
 public:
  explicit UndoGroup(UndoManager &manager) : mManager(manager) { mManager.beginUndoGrouping(); }
  ~UndoGroup() { mManager.endUndoGrouping(); }
  UndoGroup(const UndoGroup &) = delete;
  UndoGroup &operator=(const UndoGroup &) = delete;

 private:
  UndoManager &mManager;
};

// Switches registration off for the life of the object.
class UndoRegistrationPause {
 public:
  explicit UndoRegistrationPause(UndoManager &manager) : mManager(manager) {
    mManager.disableUndoRegistration();
  }
  ~UndoRegistrationPause() { mManager.enableUndoRegistration(); }
  UndoRegistrationPause(const UndoRegistrationPause &) = delete;
  UndoRegistrationPause &operator=(const UndoRegistrationPause &) = delete;

 private:
  UndoManager &mManager;
};

}  // namespace vesk
