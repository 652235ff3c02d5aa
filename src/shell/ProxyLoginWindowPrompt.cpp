#include "shell/ProxyLoginWindowPrompt.h"

#include <QCheckBox>
#include <QDialog>

#include "sharingsetup/LoginWindowController.h"

namespace vesk {

std::optional<ProxyCredentials> ProxyLoginWindowPrompt::promptForProxyLogin(const QString &proxyName,
                                                                            bool) {
  auto login = LoginWindowController::initWithLayout(LoginWindowLayout::proxyLogin());
  if (!login) {
    return std::nullopt;
  }
  login->setMainTextStringValue(login->mainTextStringValue().arg(proxyName));
  // Proxy logins are kept for this run only, so the window offers no keyring box.
  if (auto *keychainBox = login->window()->findChild<QCheckBox *>("useKeychainButton")) {
    keychainBox->hide();
  }
  if (login->runModal() != LoginWindowController::OK) {
    return std::nullopt;
  }
  return ProxyCredentials{login->emailAddress(), login->password()};
}

}  // namespace vesk
