#pragma once

#include <chrono>

#include "sharing/ReachabilityChecker.h"

namespace vesk {

// A host is reachable when its name resolves within the time limit and the kernel has a route to
// one of its addresses (a UDP connect, which sends nothing).
class SystemReachabilityChecker : public ReachabilityChecker {
 public:
  explicit SystemReachabilityChecker(
      std::chrono::milliseconds lookupTimeout = std::chrono::seconds(4))
      : mLookupTimeout(lookupTimeout) {}

  bool isReachable(const QString &hostName) override;

 private:
  std::chrono::milliseconds mLookupTimeout;
};

}  // namespace vesk
