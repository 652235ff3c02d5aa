#pragma once

#include "FakeYoutubeService.h"
#include "destinations/youtube/YoutubeServiceSettings.h"
#include "platform/UserDefaults.h"

namespace vesk::test {

// Points the program's user defaults for the video service at the fake: its address for the API
// and the links, the identity it expects and the authority that signed its certificate.
inline void pointUserDefaultsAt(const FakeYoutubeService &service) {
  UserDefaults &defaults = UserDefaults::standard();
  defaults.setString(service.baseURL(), YoutubeServiceSettings::kAPIHostKey);
  defaults.setString(service.baseURL(), YoutubeServiceSettings::kWebHostKey);
  defaults.setString(service.options().clientID, YoutubeServiceSettings::kClientIDKey);
  defaults.setString(service.options().developerKey, YoutubeServiceSettings::kDeveloperKeyKey);
  defaults.setString(service.caCertificatesFile(), YoutubeServiceSettings::kCACertificatesKey);
}

}  // namespace vesk::test
