#include "shell/ProxyCredentials.h"

#include "platform/MainThread.h"

namespace vesk {

std::optional<ProxyCredentials> ProxyCredentialStore::getCredentialsForProxy(const QString &proxyName,
                                                                             bool needsDomain) {
  if (auto stored = proxyCredentials(proxyName)) {
    return stored;
  }
  std::optional<ProxyCredentials> entered;
  // No lock is held while the GUI thread runs the prompt. Once the program is ending nobody is
  // asked: the login is cancelled.
  MainThread::askUser([&] { entered = mPrompt.promptForProxyLogin(proxyName, needsDomain); });
  if (entered) {
    std::lock_guard lock(mMutex);
    mCredentials.insert(proxyName, *entered);
  }
  return entered;
}

void ProxyCredentialStore::clearCredentialsForProxy(const QString &proxyName) {
  std::lock_guard lock(mMutex);
  mCredentials.remove(proxyName);
}

std::optional<ProxyCredentials> ProxyCredentialStore::proxyCredentials(const QString &proxyName) const {
  std::lock_guard lock(mMutex);
  const auto it = mCredentials.constFind(proxyName);
  if (it == mCredentials.constEnd()) {
    return std::nullopt;
  }
  return *it;
}

}  // namespace vesk
