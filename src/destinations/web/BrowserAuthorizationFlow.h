#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <stop_token>

namespace vesk {

// The alert shown when the user pressed Finish but the service did not grant access.
struct AuthorizationRefusedAlert {
  QString title;
  QString text;
};

// Runs the authorisation window (FlickrAuthorizationController) for a service until the user
// cancels or `exchange`, asked after each Finish, gives a result; after a refused exchange the
// alert is shown and the window runs again, still at "Finish". The window and the alert run on the
// GUI thread; `exchange` (a network call) runs on the calling thread, which should be a worker:
// from the GUI thread the window still works, but the exchange blocks the GUI while it runs.
// `stop` ends the flow without a result as Cancel does, and no step of it is waited for from then
// on: the thread that stops a worker (a setup pane going) may be the GUI thread, about to join it.
// So does the program's ending: a window not shown by then is not shown (a share's flow then ends
// as with Cancel).
std::optional<QVariantMap> runAuthorizationFlow(
    const QString &serviceName, const QUrl &authorizationURL,
    const AuthorizationRefusedAlert &refused,
    const std::function<std::optional<QVariantMap>()> &exchange, std::stop_token stop = {});

}  // namespace vesk
