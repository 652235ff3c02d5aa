#include "shell/CommandKeyDispatcher.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QWidget>

#include "core/UndoManaging.h"
#include "widgets/ToolPaletteWindow.h"

namespace vesk {

CommandKeyDispatcher::CommandKeyDispatcher() {
  mMenuCommandKeys = {
      {Qt::Key_X, "cut"},         {Qt::Key_V, "paste"},         {Qt::Key_C, "copy"},
      {Qt::Key_W, "performClose"}, {Qt::Key_A, "selectAll"},    {Qt::Key_U, "underline"},
      {Qt::Key_BraceRight, "alignRight"}, {Qt::Key_BraceLeft, "alignLeft"},
      {Qt::Key_Bar, "alignCenter"},       {Qt::Key_Colon, "showGuessPanel"},
  };
}

namespace {

UndoManaging *undoManagerOf(QWidget *receiver) {
  if (!receiver) {
    return nullptr;
  }
  auto *owner = dynamic_cast<HasUndoManager *>(receiver->window());
  return owner ? owner->undoManager() : nullptr;
}

// A widget answers an action when its own class (not QWidget itself) declares the slot.
bool declares(QWidget *widget, const QString &action) {
  const QByteArray signature = action.toLatin1() + "()";
  return widget->metaObject()->indexOfMethod(signature.constData()) >=
         QWidget::staticMetaObject.methodCount();
}

}  // namespace

bool CommandKeyDispatcher::sendActionToResponders(QWidget *start, const QString &action) {
  for (QWidget *w = start; w; w = w->parentWidget()) {
    if (declares(w, action)) {
      return QMetaObject::invokeMethod(w, action.toLatin1().constData(), Qt::DirectConnection);
    }
    if (w->isWindow()) {
      // Every window answers the user's close, as a window does in the responder chain: one
      // without a close of its own (a borderless window's ends as its Cancel) just closes.
      if (action == QLatin1String("performClose")) {
        w->close();
        return true;
      }
      break;
    }
  }
  return false;
}

bool CommandKeyDispatcher::handleKeyPress(QWidget *receiver, const QKeyEvent &event) {
  if (!(event.modifiers() & Qt::ControlModifier)) {
    return false;
  }
  UndoManaging *undo = undoManagerOf(receiver);
  if (!undo) {
    return false;
  }
  const bool shift = event.modifiers() & Qt::ShiftModifier;
  if (event.key() == Qt::Key_Z) {
    if (!shift && undo->canUndo()) {
      undo->undo();
      return true;
    }
    if (shift && undo->canRedo()) {
      undo->redo();
      return true;
    }
    return false;
  }
  // A panel of an editor (its tool palette, its share row) lends the editor's Undo and Redo, and
  // Command-W there is the user's close of the panel, which closes the editor as the editor
  // window's does; the other command keys are the editor window's own.
  if (auto *panel = qobject_cast<ToolPaletteWindow *>(receiver->window())) {
    if (event.key() != Qt::Key_W || shift) return false;
    panel->performClose();
    return true;
  }
  // The table holds lower-case letters: with Shift a letter key types its capital, which no entry
  // names (Shift-Ctrl-C is not copy). Symbol keys such as "|" or ":" need Shift to be typed at all.
  const bool letter = event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z;
  if (letter && shift) {
    return false;
  }
  const QString action = mMenuCommandKeys.value(event.key());
  if (action.isEmpty()) {
    return false;
  }
  QWidget *focus = QApplication::focusWidget();
  if (!focus || focus->window() != receiver->window()) {
    focus = receiver;
  }
  return sendActionToResponders(focus, action);
}

}  // namespace vesk
