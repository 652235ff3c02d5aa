#include "shell/VeskApplication.h"

#include <QImageReader>
#include <QKeyEvent>
#include <QWidget>

#include "widgets/ModalWindowLevel.h"
#include "widgets/ScreenClearance.h"
#include "widgets/WidgetAccessibility.h"

namespace vesk {

VeskApplication::VeskApplication(int &argc, char **argv) : QApplication(argc, argv) {
  setApplicationName("Vesk");
  setApplicationVersion(VESK_VERSION);
  setOrganizationName("holVane");
  setQuitOnLastWindowClosed(false);
  // Captures are as large as the screens side by side: three 5K screens make 177 MB of pixels,
  // past Qt's 128 MB default for one decoded image, which the editor, the history's thumbnails and
  // the clipboard would then fail to read. 16384 x 16384, the largest screen X servers offer, in
  // four bytes a pixel.
  QImageReader::setAllocationLimit(kImageReadLimitMB);
  // Before the first widget: Qt keeps the accessible interface it first made for an object.
  WidgetAccessibility::install();
  // Dialogs and alerts come up over the launcher's floating windows.
  ModalWindowLevel::install();
  // Captures wait until the windows hidden for them have left the screen.
  ScreenClearance::install();
}

bool VeskApplication::notify(QObject *receiver, QEvent *event) {
  // From the window system only: a screen reader's action or a synthetic click is no press.
  if (event->spontaneous()) {
    if (event->type() == QEvent::KeyPress) mLastPressWasAKey = true;
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin)
      mLastPressWasAKey = false;
  }
  if (event->type() == QEvent::KeyPress && receiver->isWidgetType() &&
      mCommandKeys.handleKeyPress(static_cast<QWidget *>(receiver),
                                  static_cast<const QKeyEvent &>(*event))) {
    return true;
  }
  return QApplication::notify(receiver, event);
}

bool VeskApplication::lastPressWasAKey() {
  const auto *application = qobject_cast<VeskApplication *>(QCoreApplication::instance());
  return application && application->mLastPressWasAKey;
}

}  // namespace vesk
