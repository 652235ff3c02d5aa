#pragma once

#include <QApplication>

#include "shell/CommandKeyDispatcher.h"

namespace vesk {

// The program's application object: gives Command-key shortcuts and undo/redo to windows that have
// an undo manager, and notes whether the user last pressed a key or a pointer button.
class VeskApplication : public QApplication {
  Q_OBJECT
 public:
  // The largest image, in megabytes of decoded pixels, that any reader in the program decodes.
  static constexpr int kImageReadLimitMB = 1024;

  VeskApplication(int &argc, char **argv);

  // Key presses reach a widget here once, before it or its parents see them.
  bool notify(QObject *receiver, QEvent *event) override;

  // The user's last press was a key, not a pointer button (false outside this application): a
  // share started from the keyboard hands the keys on to its upload window.
  static bool lastPressWasAKey();

 private:
  CommandKeyDispatcher mCommandKeys;
  bool mLastPressWasAKey = false;
};

}  // namespace vesk
