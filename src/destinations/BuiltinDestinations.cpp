#include "destinations/BuiltinDestinations.h"

#include "destinations/copy/CopyProfile.h"
#include "destinations/copy/CopyShareHandler2.h"
#include "destinations/file/FileProfile.h"
#include "destinations/file/FileShareHandler2.h"
#include "destinations/hostora/HostoraProfile.h"
#include "sharing/DestinationRegistration.h"

namespace vesk {

std::expected<void, RegistryError> registerBuiltinDestinations(ProfileLoader &profiles,
                                                               ShareHandlerRegistry &handlers) {
  for (auto registered : {
           // The hosting destination's share handler comes with the hosting client.
           registerDestination<HostoraProfile>(profiles, handlers),
           registerDestination<FileProfile, FileShareHandler2>(profiles, handlers),
           registerDestination<CopyProfile, CopyShareHandler2>(profiles, handlers),

           // The buttons of a first installation, in this order.
           profiles.addDefaultButton(HostoraProfile::staticProfileClass().serializationKey,
                                     &HostoraProfile::defaultButtonProfile, "Share via Hostora",
                                     "Localizable"),
           profiles.addDefaultButton(FileProfile::staticProfileClass().serializationKey),
           profiles.addDefaultButton(CopyProfile::staticProfileClass().serializationKey),
       }) {
    if (!registered) return registered;
  }
  return {};
}

}  // namespace vesk
