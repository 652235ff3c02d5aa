#pragma once

#include <QHash>
#include <QString>
#include <mutex>
#include <optional>

namespace vesk {

struct ProxyCredentials {
  QString username;
  QString password;
};

// Asks the user for a proxy's login; runs on the GUI thread. Empty when the user cancelled.
class ProxyLoginPrompt {
 public:
  virtual ~ProxyLoginPrompt() = default;
  virtual std::optional<ProxyCredentials> promptForProxyLogin(const QString &proxyName,
                                                              bool domainIsNeeded) = 0;
};

// HTTP proxy logins entered by the user, kept in memory for this run and given only to the proxy
// they were entered for.
class ProxyCredentialStore {
 public:
  explicit ProxyCredentialStore(ProxyLoginPrompt &prompt) : mPrompt(prompt) {}

  // Any thread. Returns the proxy's stored login, else asks on the GUI thread and waits; empty when
  // the user cancelled, or nobody was asked since the program's ending had begun.
  std::optional<ProxyCredentials> getCredentialsForProxy(const QString &proxyName, bool needsDomain);
  void clearCredentialsForProxy(const QString &proxyName);
  std::optional<ProxyCredentials> proxyCredentials(const QString &proxyName) const;

 private:
  ProxyLoginPrompt &mPrompt;
  mutable std::mutex mMutex;
  QHash<QString, ProxyCredentials> mCredentials;
};

}  // namespace vesk
