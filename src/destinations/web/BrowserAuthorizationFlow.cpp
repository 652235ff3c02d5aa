#include "destinations/web/BrowserAuthorizationFlow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include "core/Localization.h"
#include "destinations/web/FlickrAuthorizationController.h"
#include "platform/MainThread.h"

namespace vesk {

std::optional<QVariantMap> runAuthorizationFlow(
    const QString &serviceName, const QUrl &authorizationURL,
    const AuthorizationRefusedAlert &refused,
    const std::function<std::optional<QVariantMap>()> &exchange) {
  std::unique_ptr<FlickrAuthorizationController> window;
  MainThread::run(
      [&] {
        window = std::make_unique<FlickrAuthorizationController>(serviceName);
        window->setAuthorizationURL(authorizationURL);
      },
      MainThread::Wait::Yes);

  std::optional<QVariantMap> result;
  for (;;) {
    FlickrAuthorizationController::Outcome outcome = FlickrAuthorizationController::Cancel;
    MainThread::run(
        [&] {
          window->show();
          window->raise();
          window->activateWindow();
          outcome = window->run();
        },
        MainThread::Wait::Yes);
    if (outcome == FlickrAuthorizationController::Cancel) break;
    result = exchange();
    if (result) break;
    MainThread::run(
        [&] {
          QMessageBox alert(QMessageBox::Warning, refused.title, refused.title, QMessageBox::Ok,
                            window.get());
          alert.setInformativeText(refused.text);
          alert.button(QMessageBox::Ok)->setText(localizedString("OK", "Common"));
          alert.button(QMessageBox::Ok)->setAccessibleName(QStringLiteral("OK"));
          alert.exec();
        },
        MainThread::Wait::Yes);
  }
  MainThread::run([&] { window.reset(); }, MainThread::Wait::Yes);
  return result;
}

}  // namespace vesk
