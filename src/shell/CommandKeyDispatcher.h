#pragma once

#include <QHash>
#include <QString>

class QKeyEvent;
class QWidget;

namespace vesk {

// Command-key shortcuts for windows that have an undo manager (the program has no main menu in
// use): Command-Z undoes, Shift-Command-Z redoes, and ten keys send their action to the focused
// widget or the first of its parents that has it. Command is the Ctrl key here.
class CommandKeyDispatcher {
 public:
  CommandKeyDispatcher();

  // True when the press was consumed; false lets it take the normal path.
  bool handleKeyPress(QWidget *receiver, const QKeyEvent &event);

  // The action (a slot name without arguments) bound to a key, or empty.
  QString actionForKey(int qtKey) const { return mMenuCommandKeys.value(qtKey); }

 private:
  bool sendActionToResponders(QWidget *start, const QString &action);

  QHash<int, QString> mMenuCommandKeys;
};

}  // namespace vesk
