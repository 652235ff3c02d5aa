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
  // The schemes the proxy's request for a login offered (libcurl's CURLAUTH_ bits); 0 for none.
  unsigned long proxySchemes = 0;
};

// `proxySchemes`: the schemes the proxy offered before (0: not known). With a login and a single
// scheme known, the login goes with the first request instead of after a refusal.
Attempt transfer(const Request &request, Clock::time_point deadline,
                 const std::optional<RESTProxyCredentials> &proxyLogin, unsigned long proxySchemes);

}  // namespace vesk::HttpExchange
