#include "destinations/hostora/HostoraDestinationSetup.h"

#include <QUrl>

#include "destinations/hostora/HostoraProfile.h"
#include "hosting/HostoraServiceSettings.h"
#include "hosting/MasterHostoraInfo.h"
#include "platform/UserDefaults.h"
#include "sharing/ReachabilityChecker.h"

namespace vesk {

void installHostoraDestination(const UserDefaults &defaults) {
  HostoraProfile::setDefaultAccountInfoProvider([]() -> std::optional<QVariantMap> {
    const QVariantMap account = MasterHostoraInfo::sharedMasterInfo().defaultAccountInfo();
    if (account.isEmpty()) return std::nullopt;
    return account;
  });
  const QString endpoint = defaults.stringForKey(HostoraServiceSettings::kEndpointKey);
  if (endpoint.isEmpty()) return;
  const QString host = QUrl::fromUserInput(endpoint).host();
  if (!host.isEmpty()) ReachabilityChecker::setDefaultHostName(host);
}

}  // namespace vesk
