/*
 * Drives the authorisation window from the calling thread and hands each modal step to the GUI
 * thread. The window lives in a shared holder across loop rounds, so a stop request can close it
 * from any thread. In each round the window is shown, and Finish calls `exchange` here; a refused
 * exchange shows an alert and starts the next round.
 */
#include "destinations/web/BrowserAuthorizationFlow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <memory>

#include "core/Localization.h"
#include "destinations/web/FlickrAuthorizationController.h"
#include "platform/MainThread.h"

namespace vesk {

std::optional<QVariantMap> runAuthorizationFlow(
    const QString &serviceName, const QUrl &authorizationURL,
    const AuthorizationRefusedAlert &refused,
    const std::function<std::optional<QVariantMap>()> &exchange, std::stop_token stop) {
  // The window, touched on the GUI thread only.
  struct Shown {
    QPointer<FlickrAuthorizationController> window;
  };
  // The holder is shared rather than kept on the stack because the stop callback's close and the
  // final deletion are posted to the GUI thread and may run after this function has returned.
  const auto shown = std::make_shared<Shown>();
  // Runs on the thread that stops the flow (or here, when it is stopped already).
  const std::stop_callback closeAtStop(stop, [shown] {
    MainThread::run([shown] {
      if (shown->window) shown->window->reject();
    });
  });

  std::optional<QVariantMap> result;
  for (;;) {
    FlickrAuthorizationController::Outcome outcome = FlickrAuthorizationController::Cancel;
    const bool ran = MainThread::askUser(
        [&] {
          // The window is created once and reused, so after a refused exchange it reappears still
          // showing Finish; nothing calls reset().
          if (!shown->window) {
            shown->window = new FlickrAuthorizationController(serviceName);
            shown->window->setAuthorizationURL(authorizationURL);
          }
          shown->window->show();
          shown->window->raise();
          shown->window->activateWindow();
          outcome = shown->window->run();
        },
        stop);
    // A false `ran` means the step was not run (stopped, or the program ending), and it ends the
    // flow just as Cancel does.
    if (!ran || outcome == FlickrAuthorizationController::Cancel) break;
    result = exchange();
    if (result) break;
    const bool alerted = MainThread::askUser(
        [&] {
          // The alert's parent is the window when it still exists; a null parent leaves the alert
          // unparented.
          QMessageBox alert(QMessageBox::Warning, refused.title, refused.title, QMessageBox::Ok,
                            shown->window.data());
          alert.setInformativeText(refused.text);
          alert.button(QMessageBox::Ok)->setText(localizedString("OK", "Common"));
          alert.button(QMessageBox::Ok)->setAccessibleName(QStringLiteral("OK"));
          alert.exec();
        },
        stop);
    if (!alerted) break;
  }
  // Not waited for: once stopped, the GUI thread may be about to join this thread.
  MainThread::run([shown] { delete shown->window.data(); });
  return result;
}

}  // namespace vesk
