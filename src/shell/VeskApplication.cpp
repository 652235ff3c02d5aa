#include "shell/VeskApplication.h"

#include <QKeyEvent>
#include <QWidget>

namespace vesk {

VeskApplication::VeskApplication(int &argc, char **argv) : QApplication(argc, argv) {
  setApplicationName("Vesk");
  setApplicationVersion(VESK_VERSION);
  setOrganizationName("holVane");
  setQuitOnLastWindowClosed(false);
}

bool VeskApplication::notify(QObject *receiver, QEvent *event) {
  if (event->type() == QEvent::KeyPress && receiver->isWidgetType() &&
      mCommandKeys.handleKeyPress(static_cast<QWidget *>(receiver),
                                  static_cast<const QKeyEvent &>(*event))) {
    return true;
  }
  return QApplication::notify(receiver, event);
}

}  // namespace vesk
