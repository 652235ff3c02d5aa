#pragma once

#include <QString>
#include <memory>

namespace vesk {

// Answers whether a host can be reached without first bringing a connection up. Injectable so
// that tests and the setup windows never depend on the machine's network.
class ReachabilityChecker {
 public:
  virtual ~ReachabilityChecker() = default;
  // Called on any thread; may block for a bounded time.
  virtual bool isReachable(const QString &hostName) = 0;

  // The checker isConnected() and isConnectedWithURL() use; nullptr restores the system one.
  static void setShared(std::shared_ptr<ReachabilityChecker> checker);
  static std::shared_ptr<ReachabilityChecker> shared();

  // The host isConnected() tests: the hosting service's web site, set by the hosting layer from
  // its settings.
  static void setDefaultHostName(const QString &hostName);
  static QString defaultHostName();
};

// True when the hosting service's host is reachable.
bool isConnected();
// True when `hostName` is reachable.
bool isConnectedWithURL(const QString &hostName);

}  // namespace vesk
