#include "shell/ProxyLoginWindowPrompt.h"

namespace vesk {

std::optional<ProxyCredentials> ProxyLoginWindowPrompt::promptForProxyLogin(const QString &, bool) {
  return std::nullopt;   // TEMP until the login window lands
}

}  // namespace vesk
