#pragma once

class QWidget;

namespace vesk {

// What the application's Command-key handling asks of a window's undo manager.
class UndoManaging {
 public:
  virtual ~UndoManaging() = default;
  virtual bool canUndo() const = 0;
  virtual void undo() = 0;
  virtual bool canRedo() const = 0;
  virtual void redo() = 0;
};

// A top-level window that has an undo manager inherits this; windows without one don't.
class HasUndoManager {
 public:
  virtual ~HasUndoManager() = default;
  virtual UndoManaging *undoManager() = 0;
};

}  // namespace vesk
