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

 private:
  bool sendActionToResponders(QWidget *start, const QString &action);

  QHash<int, QString> mMenuCommandKeys;
};

}  // namespace vesk
