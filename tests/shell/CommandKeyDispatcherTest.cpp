#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "core/UndoManaging.h"
#include "shell/CommandKeyDispatcher.h"
#include "widgets/BorderlessWindow.h"

namespace vesk {
namespace {

struct CountingUndo : UndoManaging {
  bool undoable = true;
  bool redoable = true;
  int undos = 0;
  int redos = 0;
  bool canUndo() const override { return undoable; }
  void undo() override { ++undos; }
  bool canRedo() const override { return redoable; }
  void redo() override { ++redos; }
};

class UndoWindow : public QWidget, public HasUndoManager {
 public:
  CountingUndo manager;
  UndoManaging *undoManager() override { return &manager; }
};

// A widget that answers two of the actions, standing for an editor canvas.
class Canvas : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  int underlines = 0;
  int aligns = 0;
 public Q_SLOTS:
  void underline() { ++underlines; }
  void alignCenter() { ++aligns; }
};

QKeyEvent press(int key, Qt::KeyboardModifiers modifiers) {
  return QKeyEvent(QEvent::KeyPress, key, modifiers);
}

TEST(CommandKeyDispatcher, UndoAndRedoFollowTheWindowsUndoManager) {
  struct Case {
    bool undoable, redoable;
    int key;
    Qt::KeyboardModifiers mods;
    bool consumed;
    int undos, redos;
  };
  const Case cases[] = {
      {true, true, Qt::Key_Z, Qt::ControlModifier, true, 1, 0},
      {false, true, Qt::Key_Z, Qt::ControlModifier, false, 0, 0},   // nothing to undo: normal path
      {true, true, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, true, 0, 1},
      {true, false, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, false, 0, 0},
      {true, true, Qt::Key_Z, Qt::NoModifier, false, 0, 0},          // no Command key
      {true, true, Qt::Key_Z, Qt::AltModifier, false, 0, 0},
  };
  for (const Case &c : cases) {
    UndoWindow window;
    window.manager.undoable = c.undoable;
    window.manager.redoable = c.redoable;
    CommandKeyDispatcher dispatcher;
    const QKeyEvent event = press(c.key, c.mods);
    EXPECT_EQ(dispatcher.handleKeyPress(&window, event), c.consumed);
    EXPECT_EQ(window.manager.undos, c.undos);
    EXPECT_EQ(window.manager.redos, c.redos);
  }
}

TEST(CommandKeyDispatcher, WindowWithoutUndoManagerIsNotConsumed) {
  QWidget window;
  QLineEdit field(&window);
  CommandKeyDispatcher dispatcher;
  EXPECT_FALSE(dispatcher.handleKeyPress(&field, press(Qt::Key_Z, Qt::ControlModifier)));
  EXPECT_FALSE(dispatcher.handleKeyPress(&field, press(Qt::Key_A, Qt::ControlModifier)));
}

TEST(CommandKeyDispatcher, ActionKeysReachTheFocusedWidgetOrItsParents) {
  UndoWindow window;
  auto *canvas = new Canvas(&window);
  auto *field = new QLineEdit(canvas);
  field->setText("hello");
  window.show();
  field->setFocus();
  CommandKeyDispatcher dispatcher;

  // The field answers selectAll itself.
  EXPECT_TRUE(dispatcher.handleKeyPress(field, press(Qt::Key_A, Qt::ControlModifier)));
  EXPECT_EQ(field->selectedText(), "hello");
  // The field has no underline; its parent canvas has.
  EXPECT_TRUE(dispatcher.handleKeyPress(field, press(Qt::Key_U, Qt::ControlModifier)));
  EXPECT_EQ(canvas->underlines, 1);
  EXPECT_TRUE(dispatcher.handleKeyPress(field, press(Qt::Key_Bar, Qt::ControlModifier | Qt::ShiftModifier)));
  EXPECT_EQ(canvas->aligns, 1);
  // Nobody answers alignLeft: the press takes the normal path.
  EXPECT_FALSE(dispatcher.handleKeyPress(field, press(Qt::Key_BraceLeft, Qt::ControlModifier)));
  // A key outside the table is never consumed.
  EXPECT_FALSE(dispatcher.handleKeyPress(field, press(Qt::Key_Q, Qt::ControlModifier)));
}

TEST(CommandKeyDispatcher, ShiftedLetterKeysAreNotActionKeys) {
  UndoWindow window;
  auto *canvas = new Canvas(&window);
  auto *field = new QLineEdit(canvas);
  field->setText("hello");
  window.show();
  field->setFocus();
  CommandKeyDispatcher dispatcher;

  // Shift-Ctrl-A and Shift-Ctrl-U type capitals, which the table does not hold.
  EXPECT_FALSE(dispatcher.handleKeyPress(field, press(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier)));
  EXPECT_TRUE(field->selectedText().isEmpty());
  EXPECT_FALSE(dispatcher.handleKeyPress(field, press(Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier)));
  EXPECT_EQ(canvas->underlines, 0);
  // Option does not change the character, so Ctrl-Alt-U still underlines.
  EXPECT_TRUE(dispatcher.handleKeyPress(field, press(Qt::Key_U, Qt::ControlModifier | Qt::AltModifier)));
  EXPECT_EQ(canvas->underlines, 1);
}

// A borderless window with an undo manager, standing for an editor window.
class UndoBorderlessWindow : public BorderlessWindow, public HasUndoManager {
 public:
  CountingUndo manager;
  UndoManaging *undoManager() override { return &manager; }
};

TEST(CommandKeyDispatcher, CloseGoesToTheWindowNotTheFocusedWidget) {
  UndoWindow window;
  auto *field = new QLineEdit(&window);
  window.show();
  field->setFocus();
  CommandKeyDispatcher dispatcher;
  EXPECT_TRUE(dispatcher.handleKeyPress(field, press(Qt::Key_W, Qt::ControlModifier)));
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(field->isHidden());

  // A window whose close ends as its Cancel does (an editor) gets the user's close: its handler
  // runs, and the window is left to it.
  UndoBorderlessWindow editor;
  int cancelled = 0;
  editor.setCloseHandler([&] { ++cancelled; });
  auto *title = new QLineEdit(&editor);
  editor.show();
  title->setFocus();
  EXPECT_TRUE(dispatcher.handleKeyPress(title, press(Qt::Key_W, Qt::ControlModifier)));
  EXPECT_EQ(cancelled, 1);
  EXPECT_TRUE(editor.isVisible());
}

// A first responder that answers every action but close (which goes to the window) and records
// which one each press reached.
class EveryAction : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  QStringList reached;
 public Q_SLOTS:
  void cut() { reached << "cut"; }
  void paste() { reached << "paste"; }
  void copy() { reached << "copy"; }
  void selectAll() { reached << "selectAll"; }
  void underline() { reached << "underline"; }
  void alignRight() { reached << "alignRight"; }
  void alignLeft() { reached << "alignLeft"; }
  void alignCenter() { reached << "alignCenter"; }
  void showGuessPanel() { reached << "showGuessPanel"; }
};

TEST(CommandKeyDispatcher, EachActionKeyReachesItsAction) {
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;   // "}", "{", "|" and ":" are typed with Shift
    const char *action;
  } presses[] = {
      {Qt::Key_X, Qt::ControlModifier, "cut"},
      {Qt::Key_V, Qt::ControlModifier, "paste"},
      {Qt::Key_C, Qt::ControlModifier, "copy"},
      {Qt::Key_A, Qt::ControlModifier, "selectAll"},
      {Qt::Key_U, Qt::ControlModifier, "underline"},
      {Qt::Key_BraceRight, Qt::ControlModifier | Qt::ShiftModifier, "alignRight"},
      {Qt::Key_BraceLeft, Qt::ControlModifier | Qt::ShiftModifier, "alignLeft"},
      {Qt::Key_Bar, Qt::ControlModifier | Qt::ShiftModifier, "alignCenter"},
      {Qt::Key_Colon, Qt::ControlModifier | Qt::ShiftModifier, "showGuessPanel"},
  };
  for (const auto &p : presses) {
    SCOPED_TRACE(p.action);
    UndoWindow window;
    auto *responder = new EveryAction(&window);
    window.show();
    responder->setFocus();
    CommandKeyDispatcher dispatcher;
    EXPECT_TRUE(dispatcher.handleKeyPress(responder, press(p.key, p.modifiers)));
    EXPECT_EQ(responder->reached, QStringList{p.action});
  }
}

}  // namespace
}  // namespace vesk

#include "CommandKeyDispatcherTest.moc"
