#pragma once

#include "shell/ProxyCredentials.h"

namespace vesk {

// The proxy prompt as the "ProxyLogin" login window.
class ProxyLoginWindowPrompt : public ProxyLoginPrompt {
 public:
  std::optional<ProxyCredentials> promptForProxyLogin(const QString &proxyName,
                                                      bool domainIsNeeded) override;
};

}  // namespace vesk
