#pragma once

#include <QObject>

class QWidget;

namespace vesk {

// Modal windows (dialogs and alerts run modally, sheets) come up above the floating windows (the
// sun, the more ball, the splash, the font panel) and take the input, as modal panels do: a window
// manager keeps windows in the "above" state over all others, so a modal window shown in the
// normal state would open under a floating window that had opened it and leave the program waiting
// for an answer nobody can give. Installed on the application, the filter gives every window that
// shows modally the "above" state before it maps (and takes it back when it hides), makes it the
// active window, and raises the modal window again over a floating window that shows after it.
// GUI thread.
class ModalWindowLevel : public QObject {
  Q_OBJECT
 public:
  // Installs the one filter on the application; a second call does nothing.
  static void install();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  explicit ModalWindowLevel(QObject *parent) : QObject(parent) {}
  static void shown(QWidget &window);
  static void hidden(QWidget &window);
};

}  // namespace vesk
