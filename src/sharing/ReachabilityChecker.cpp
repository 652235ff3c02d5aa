#include "sharing/ReachabilityChecker.h"

#include <mutex>

#include "sharing/SystemReachabilityChecker.h"

namespace vesk {

namespace {
std::mutex gMutex;
std::shared_ptr<ReachabilityChecker> gChecker;
QString gDefaultHostName;  // none until the hosting destination names its host at start-up
}  // namespace

void ReachabilityChecker::setShared(std::shared_ptr<ReachabilityChecker> checker) {
  std::lock_guard lock(gMutex);
  gChecker = std::move(checker);
}

std::shared_ptr<ReachabilityChecker> ReachabilityChecker::shared() {
  std::lock_guard lock(gMutex);
  if (!gChecker) gChecker = std::make_shared<SystemReachabilityChecker>();
  return gChecker;
}

void ReachabilityChecker::setDefaultHostName(const QString &hostName) {
  std::lock_guard lock(gMutex);
  gDefaultHostName = hostName;
}

QString ReachabilityChecker::defaultHostName() {
  std::lock_guard lock(gMutex);
  return gDefaultHostName;
}

bool isConnected() { return isConnectedWithURL(ReachabilityChecker::defaultHostName()); }

bool isConnectedWithURL(const QString &hostName) {
  // The checker is held by value, so a lookup in progress survives a concurrent setShared().
  return ReachabilityChecker::shared()->isReachable(hostName);
}

}  // namespace vesk
