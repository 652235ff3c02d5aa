#pragma once

#include <QString>
#include <QStringList>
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

// While one lives, the HTTP exchanges of the thread that made it ask no one for a proxy's login:
// work the user did not start goes with a login already given for the proxy, else ends with the
// proxy's 407, and this says which proxies wanted one. On the thread that made it.
class UnaskedProxyLogins {
 public:
  UnaskedProxyLogins();
  ~UnaskedProxyLogins();
  UnaskedProxyLogins(const UnaskedProxyLogins &) = delete;
  UnaskedProxyLogins &operator=(const UnaskedProxyLogins &) = delete;

  // The proxies (hosts, as the program's proxy logins name them) that wanted a login the
  // exchanges did not have, each once.
  const QStringList &proxiesWantingALogin() const { return mWanting; }

  // The innermost of the calling thread; nullptr when its exchanges may ask.
  static UnaskedProxyLogins *current();
  // An exchange ended with the 407 of `proxyHost`.
  void wanted(const QString &proxyHost);

 private:
  UnaskedProxyLogins *mOuter;
  QStringList mWanting;
};

}  // namespace vesk
