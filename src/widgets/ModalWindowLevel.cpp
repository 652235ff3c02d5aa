#include "widgets/ModalWindowLevel.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace vesk {

namespace {

// Set on a window whose "above" state the filter gave, so that only that one is taken back.
constexpr const char *kLiftedProperty = "veskModalLifted";

// Windows the window manager stacks by itself or never manages: left as they are.
bool stackedByItsOwnRules(const QWidget &window) {
  const Qt::WindowType type = window.windowType();
  return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen ||
         type == Qt::Desktop || window.windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
}

// Raised and made active once it shows (the events of its showing come first).
void bringForwardOnceShown(QWidget &window) {
  QTimer::singleShot(0, &window, [target = QPointer<QWidget>(&window)] {
    if (!target || !target->isVisible()) return;
    target->raise();
    if (target == QApplication::activeModalWidget()) target->activateWindow();
  });
}

}  // namespace

void ModalWindowLevel::install() {
  auto *application = qApp;
  if (!application || application->findChild<ModalWindowLevel *>(QString(), Qt::FindDirectChildrenOnly))
    return;
  application->installEventFilter(new ModalWindowLevel(application));
}

bool ModalWindowLevel::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType()) return false;
  auto &widget = static_cast<QWidget &>(*watched);
  if (!widget.isWindow() || stackedByItsOwnRules(widget)) return false;
  if (type == QEvent::Show) {
    shown(widget);
  } else {
    hidden(widget);
  }
  return false;
}

void ModalWindowLevel::shown(QWidget &window) {
  QWindow *handle = window.windowHandle();
  if (window.isModal()) {
    // The Show event comes before the window maps: the state goes to the window manager with it.
    if (handle && !handle->flags().testFlag(Qt::WindowStaysOnTopHint)) {
      handle->setFlag(Qt::WindowStaysOnTopHint, true);
      window.setProperty(kLiftedProperty, true);
    }
    bringForwardOnceShown(window);
    return;
  }
  // A floating window showing later would come up over the modal one in the same state.
  if (!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return;
  if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
    bringForwardOnceShown(*modal);
}

void ModalWindowLevel::hidden(QWidget &window) {
  if (!window.property(kLiftedProperty).toBool()) return;
  window.setProperty(kLiftedProperty, false);
  if (QWindow *handle = window.windowHandle()) handle->setFlag(Qt::WindowStaysOnTopHint, false);
}

}  // namespace vesk
