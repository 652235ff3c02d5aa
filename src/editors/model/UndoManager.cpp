/*
 * Keeps undo and redo as stacks of steps, each a list of target-tagged actions. A registration
 * goes to the open group while grouping, and to a step of its own otherwise. While runStep runs a
 * step, registrations go to a capture list that becomes the step on the opposite stack. Every
 * change to the stacks is reported through the change listener.
 */
#include "editors/model/UndoManager.h"

#include <algorithm>

namespace vesk {

void UndoManager::registerUndo(const void *target, Action action) {
  if (!action || mDisabled > 0) {
    return;
  }
  // Checked before the redo stack is cleared: the registrations an undo makes build the redo step
  // and must not wipe the redo history.
  if (mCapture) {
    mCapture->push_back({target, std::move(action)});
    return;
  }
  // A new change makes what was undone unreachable.
  mRedoStack.clear();
  if (mGroupingLevel > 0) {
    mOpenGroup.push_back({target, std::move(action)});
  } else {
    mUndoStack.push_back(Step{{target, std::move(action)}});
  }
  changed();
}

void UndoManager::beginUndoGrouping() { ++mGroupingLevel; }

void UndoManager::endUndoGrouping() {
  if (mGroupingLevel == 0) {
    return;
  }
  // Only the outermost end closes the group; for begin, begin, end, end the step is pushed on the
  // second end.
  if (--mGroupingLevel == 0) {
    closeOpenGroup();
  }
}

void UndoManager::closeOpenGroup() {
  mGroupingLevel = 0;
  if (!mOpenGroup.empty()) {
    mUndoStack.push_back(std::move(mOpenGroup));
    mOpenGroup.clear();
    changed();
  }
}

bool UndoManager::canUndo() const { return !mUndoStack.empty() || !mOpenGroup.empty(); }

bool UndoManager::canRedo() const { return !mRedoStack.empty(); }

void UndoManager::undo() {
  if (mCapture) {
    return;
  }
  // An open group is pushed first, so its actions are undone together as one step.
  closeOpenGroup();
  runStep(mUndoStack, mRedoStack, mUndoing);
}

void UndoManager::redo() {
  if (mCapture) {
    return;
  }
  closeOpenGroup();
  runStep(mRedoStack, mUndoStack, mRedoing);
}

void UndoManager::runStep(std::vector<Step> &from, std::vector<Step> &to, bool &flag) {
  if (from.empty()) {
    return;
  }
  Step step = std::move(from.back());
  from.pop_back();
  Step inverse;
  mCapture = &inverse;
  flag = true;
  // Actions run in reverse order of registration, as they were done.
  for (auto it = step.rbegin(); it != step.rend(); ++it) {
    it->action();
  }
  flag = false;
  mCapture = nullptr;
  // A step whose actions register nothing leaves no opposite step, so it cannot be redone, or
  // undone again after a redo.
  if (!inverse.empty()) {
    // The inverse of the last action run is registered last; undoing it runs it first.
    to.push_back(std::move(inverse));
  }
  changed();
}

void UndoManager::enableUndoRegistration() {
  if (mDisabled > 0) {
    --mDisabled;
  }
}

void UndoManager::removeAllActions() {
  mUndoStack.clear();
  mRedoStack.clear();
  mOpenGroup.clear();
  changed();
}

void UndoManager::removeAllActionsWithTarget(const void *target) {
  const auto aimedAt = [target](const Entry &entry) { return entry.target == target; };
  const auto filter = [&](std::vector<Step> &stack) {
    for (Step &step : stack) {
      std::erase_if(step, aimedAt);
    }
    // Empty steps are removed so that an undo never spends itself on a step that does nothing.
    std::erase_if(stack, [](const Step &step) { return step.empty(); });
  };
  filter(mUndoStack);
  filter(mRedoStack);
  std::erase_if(mOpenGroup, aimedAt);
  changed();
}

void UndoManager::changed() {
  if (mChangeListener) {
    mChangeListener();
  }
}

}  // namespace vesk
