#include "shell/ProxyLoginWindowPrompt.h"

#include <QApplication>

#include "sharing/LoginWindowController.h"

namespace vesk {

std::optional<ProxyCredentials> ProxyLoginWindowPrompt::promptForProxyLogin(const QString &proxyName,
                                                                            bool) {
  auto login = LoginWindowController::initWithNibNamed("ProxyLogin");
  if (!login) {
    return std::nullopt;
  }
  login->setMainTextStringValue(login->mainTextStringValue().arg(proxyName));
  if (login->runModal() != LoginWindowController::OK) {
    return std::nullopt;
  }
  return ProxyCredentials{login->emailAddress(), login->password()};
}

}  // namespace vesk
