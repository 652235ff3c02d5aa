#include "destinations/hostora/HostoraDestinationSetup.h"

#include <QUrl>

#include "hosting/HostoraServiceSettings.h"
#include "platform/UserDefaults.h"
#include "sharing/ReachabilityChecker.h"

namespace vesk {

void installHostoraDestination(const UserDefaults &defaults) {
  const QString endpoint = defaults.stringForKey(HostoraServiceSettings::kEndpointKey);
  if (endpoint.isEmpty()) return;
  const QString host = QUrl::fromUserInput(endpoint).host();
  if (!host.isEmpty()) ReachabilityChecker::setDefaultHostName(host);
}

}  // namespace vesk
