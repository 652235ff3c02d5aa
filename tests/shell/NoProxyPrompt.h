#pragma once

// A proxy login prompt that never has credentials, for tests whose requests need no proxy.

#include <QString>
#include <optional>

#include "shell/ProxyCredentials.h"

namespace vesk::test {

struct NoPrompt : ProxyLoginPrompt {
  std::optional<ProxyCredentials> promptForProxyLogin(const QString &, bool) override { return {}; }
};

}  // namespace vesk::test
