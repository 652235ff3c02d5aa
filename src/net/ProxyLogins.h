#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace vesk {

// A login for an HTTP proxy.
struct RESTProxyCredentials {
  QString user;
  QString password;
  QString domain;  // only for schemes that need one (NTLM)
};

// Supplies HTTP-proxy logins when a proxy answers 407. Called on the thread of the exchange that
// met the proxy; an implementation that asks the user moves to the GUI thread itself.
class HVNRESTProxyCredentialDelegate {
 public:
  virtual ~HVNRESTProxyCredentialDelegate() = default;
  // The login to try for `proxyHost`; nothing gives up (the exchange ends with the 407).
  virtual std::optional<RESTProxyCredentials> getCredentialsForProxy(const QString &proxyHost,
                                                                     bool needsDomain) = 0;
  // The login last given for `proxyHost` was refused.
  virtual void clearCredentialsForProxy(const QString &proxyHost) = 0;
  // The login already given for `proxyHost` and not refused since, without asking anyone; nothing
  // when there is none. An exchange sends it with its first request.
  virtual std::optional<RESTProxyCredentials> knownCredentialsForProxy(const QString &proxyHost) = 0;
};

// The program's proxy logins: the shell installs the one that asks the user at start-up and removes
// it when it goes; every HTTP exchange without a delegate of its own asks it (any thread). Nothing
// installed: a proxy's request for a login ends the exchange.
void installProxyLogins(std::shared_ptr<HVNRESTProxyCredentialDelegate> logins);
std::shared_ptr<HVNRESTProxyCredentialDelegate> installedProxyLogins();

}  // namespace vesk
