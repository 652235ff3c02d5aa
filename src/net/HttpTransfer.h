#pragma once

#include <optional>

#include "net/HttpExchange.h"

namespace vesk::HttpExchange {

// One libcurl transfer of a request, with the given proxy login, on the calling thread's handle.
// perform() wraps it in the proxy's login exchange and the log.
struct Attempt {
  Result result;
  // The proxy asked for a login with a scheme that names a domain (NTLM).
  bool proxyNeedsDomain = false;
};

Attempt transfer(const Request &request, Clock::time_point deadline,
                     const std::optional<RESTProxyCredentials> &proxyLogin);

}  // namespace vesk::HttpExchange
