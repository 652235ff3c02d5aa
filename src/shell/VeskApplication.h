#pragma once

#include <QApplication>

#include "shell/CommandKeyDispatcher.h"

namespace vesk {

// The program's application object: gives Command-key shortcuts and undo/redo to windows that have
// an undo manager.
class VeskApplication : public QApplication {
  Q_OBJECT
 public:
  // The largest image, in megabytes of decoded pixels, that any reader in the program decodes.
  static constexpr int kImageReadLimitMB = 1024;

  VeskApplication(int &argc, char **argv);

  // Key presses reach a widget here once, before it or its parents see them.
  bool notify(QObject *receiver, QEvent *event) override;

 private:
  CommandKeyDispatcher mCommandKeys;
};

}  // namespace vesk
