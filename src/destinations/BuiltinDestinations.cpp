/*
 * Builds the program's one list of destinations. registerDestination puts each destination's
 * profile class and share handler into the two registries, then the default share buttons of a
 * first installation are added by serialization key. The result is the first error in list order,
 * or success.
 */
#include "destinations/BuiltinDestinations.h"

#include <QtGlobal>

#include "destinations/copy/CopyProfile.h"
#include "destinations/copy/CopyShareHandler2.h"
#include "destinations/evernote/EvernoteProfile.h"
#include "destinations/evernote/EvernoteShareHandler.h"
#include "destinations/file/FileProfile.h"
#include "destinations/file/FileShareHandler2.h"
#include "destinations/ftp/FTPProfile.h"
#include "destinations/ftp/FTPShareHandler.h"
#include "destinations/flickr/FlickrProfile.h"
#include "destinations/flickr/FlickrShareHandler2.h"
#include "destinations/photobucket/PhotoBucketProfile.h"
#include "destinations/photobucket/PhotoBucketShareHandler.h"
#include "destinations/hostora/HostoraProfile.h"
#include "destinations/hostora/HostoraShareHandler2.h"
#include "destinations/facebook/FacebookProfile.h"
#include "destinations/facebook/FacebookShareHandler.h"
#include "destinations/twitter/TwitterProfile.h"
#include "destinations/twitter/TwitterShareHandler.h"
#include "destinations/youtube/YoutubeProfile.h"
#include "destinations/youtube/YoutubeShareHandler.h"
#include "sharing/DestinationRegistration.h"

// The destinations' art (resources/destinations.qrc) is compiled into a static library; referencing
// its initialiser here keeps the linker from dropping it.
static void initDestinationArt() { Q_INIT_RESOURCE(destinations); }

namespace vesk {

std::expected<void, RegistryError> registerBuiltinDestinations(ProfileLoader &profiles,
                                                               ShareHandlerRegistry &handlers) {
  // The destination art resources are registered before any destination is.
  initDestinationArt();
  // Every call in the braced list runs, left to right, before the loop starts, so a refused
  // registration does not stop the later ones from being made; the loop only picks the first
  // failure to return. The default buttons are added after every destination's registration.
  for (auto registered : {
           // In the order of the button editor's row of destinations.
           registerDestination<HostoraProfile, HostoraShareHandler2>(profiles, handlers),
           registerDestination<YoutubeProfile, YoutubeShareHandler>(profiles, handlers),
           registerDestination<TwitterProfile, TwitterShareHandler>(profiles, handlers),
           registerDestination<FacebookProfile, FacebookShareHandler>(profiles, handlers),
           registerDestination<FlickrProfile, FlickrShareHandler2>(profiles, handlers),
           registerDestination<FTPProfile, FTPShareHandler>(profiles, handlers),
           registerDestination<CopyProfile, CopyShareHandler2>(profiles, handlers),
           registerDestination<FileProfile, FileShareHandler2>(profiles, handlers),
           registerDestination<PhotoBucketProfile, PhotoBucketShareHandler>(profiles, handlers),
           registerDestination<EvernoteProfile, EvernoteShareHandler>(profiles, handlers),

           // The buttons of a first installation, in this order.
           profiles.addDefaultButton(HostoraProfile::staticProfileClass().serializationKey,
                                     &HostoraProfile::defaultButtonProfile, "Share via Hostora",
                                     "Localizable"),
           profiles.addDefaultButton(FileProfile::staticProfileClass().serializationKey),
           profiles.addDefaultButton(CopyProfile::staticProfileClass().serializationKey),
       }) {
    // Returning the failed expected itself hands its RegistryError to the caller.
    if (!registered) return registered;
  }
  return {};
}

}  // namespace vesk
