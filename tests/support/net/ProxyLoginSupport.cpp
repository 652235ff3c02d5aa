/*
 * Test fixtures that change process state for their own lifetime and undo it in their destructors:
 * environment variables, the proxy settings built from them, and the program's installed
 * proxy-login delegate. The delegate records requests and answers under a mutex.
 */
#include "support/net/ProxyLoginSupport.h"

#include <mutex>

#include "support/net/LoopbackHttpProxy.h"

namespace vesk::test {

// The old value and whether the variable existed are read before the change, so the destructor can
// restore either an unset variable or an empty one.
ScopedEnvironment::ScopedEnvironment(const char *name, const QByteArray &value)
    : mName(name), mHad(qEnvironmentVariableIsSet(name)), mOld(qgetenv(name)) {
  if (value.isNull()) {
    qunsetenv(name);
  } else {
    qputenv(name, value);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  if (mHad) {
    qputenv(mName, mOld);
  } else {
    qunsetenv(mName);
  }
}

ProxyEnvironment::ProxyEnvironment(const LoopbackHttpProxy &proxy)
    : ProxyEnvironment(proxy.environmentValue()) {}

// The null QByteArray unsets both spellings of no_proxy.
ProxyEnvironment::ProxyEnvironment(const QByteArray &address)
    : mPlain("http_proxy", address),
      mSecure("https_proxy", address),
      mNoProxy("no_proxy", QByteArray()),
      mNoProxyUpper("NO_PROXY", QByteArray()) {}

class InstalledProxyLogins::Logins : public HVNRESTProxyCredentialDelegate {
 public:
  explicit Logins(std::optional<RESTProxyCredentials> login) : mLogin(std::move(login)) {}
  // Each call records the host, repeats included, and marks the login as given only when one
  // exists, so a cancelled login leaves known credentials empty.
  std::optional<RESTProxyCredentials> getCredentialsForProxy(const QString &proxyHost,
                                                             bool) override {
    std::lock_guard lock(mMutex);
    mAskedFor.append(proxyHost);
    mGiven = mLogin.has_value();
    return mLogin;
  }
  // As the shell's: the login given is kept until the proxy refuses it.
  void clearCredentialsForProxy(const QString &) override {
    std::lock_guard lock(mMutex);
    mGiven = false;
  }
  // Returns the login only between a request that gave one and the next clear.
  std::optional<RESTProxyCredentials> knownCredentialsForProxy(const QString &) override {
    std::lock_guard lock(mMutex);
    return mGiven ? mLogin : std::nullopt;
  }
  QStringList askedFor() const {
    std::lock_guard lock(mMutex);
    return mAskedFor;
  }

 private:
  const std::optional<RESTProxyCredentials> mLogin;
  mutable std::mutex mMutex;
  QStringList mAskedFor;  // guarded
  bool mGiven = false;    // guarded
};

InstalledProxyLogins::InstalledProxyLogins(std::optional<RESTProxyCredentials> login)
    : mLogins(std::make_shared<Logins>(std::move(login))) {
  installProxyLogins(mLogins);
}

InstalledProxyLogins::~InstalledProxyLogins() { installProxyLogins(nullptr); }

// Counts every request, repeats included.
int InstalledProxyLogins::asked() const { return int(mLogins->askedFor().size()); }

QStringList InstalledProxyLogins::askedFor() const { return mLogins->askedFor(); }

}  // namespace vesk::test
