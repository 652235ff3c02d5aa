#pragma once

#include <QByteArray>
#include <QStringList>
#include <memory>
#include <optional>

#include "net/ProxyLogins.h"

namespace vesk::test {

class LoopbackHttpProxy;

// Sets an environment variable (a null value unsets it) for the life of the object.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char *name, const QByteArray &value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment &) = delete;
  ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

 private:
  const char *mName;
  bool mHad;
  QByteArray mOld;
};

// Every exchange of the test goes through `proxy`, as the environment names it to the program
// (http_proxy and https_proxy; no_proxy cleared, so loopback addresses go through it too).
class ProxyEnvironment {
 public:
  explicit ProxyEnvironment(const LoopbackHttpProxy &proxy);
  // The same for the proxy at `address` ("http://127.0.0.1:port").
  explicit ProxyEnvironment(const QByteArray &address);

 private:
  ScopedEnvironment mPlain;
  ScopedEnvironment mSecure;
  ScopedEnvironment mNoProxy;
  ScopedEnvironment mNoProxyUpper;
};

// The program's proxy logins (installProxyLogins()) for the life of the object, as the shell's
// would be: each request for a login is counted and answered with `login` (nothing: the user
// cancelled). Any thread.
class InstalledProxyLogins {
 public:
  explicit InstalledProxyLogins(std::optional<RESTProxyCredentials> login);
  ~InstalledProxyLogins();
  InstalledProxyLogins(const InstalledProxyLogins &) = delete;
  InstalledProxyLogins &operator=(const InstalledProxyLogins &) = delete;

  int asked() const;
  QStringList askedFor() const;  // the proxies named, in order

 private:
  class Logins;
  std::shared_ptr<Logins> mLogins;
};

}  // namespace vesk::test
