/*
 * Shows a share warning with an OK button, built and run inside MainThread::askUser.
 */
#include "sharing/ShareAlert.h"

#include <QMessageBox>

#include "platform/MainThread.h"
#include "widgets/WindowTitles.h"

namespace vesk::ShareAlert {

void show(const QString &messageText, const QString &informativeText) {
  MainThread::askUser([messageText, informativeText] {
    QMessageBox alert(QMessageBox::Warning, QString(), messageText, QMessageBox::Ok);
    WindowTitles::name(alert, QStringLiteral("ShareHandlerAlert"));
    alert.setInformativeText(informativeText);
    alert.show();
    alert.raise();
    alert.activateWindow();
    // exec() waits for OK; the calls before it bring the alert to the front.
    alert.exec();
  });
}

}  // namespace vesk::ShareAlert
