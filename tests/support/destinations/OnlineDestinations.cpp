#include "OnlineDestinations.h"

#include "OnlineDestinationAdapters.h"
#include "platform/UserDefaults.h"

namespace vesk::test {

std::vector<std::function<std::unique_ptr<OnlineDestination>()>> onlineDestinations() {
  return {&makeFlickrDestination,  &makePhotobucketDestination, &makeEvernoteDestination,
          &makeYoutubeDestination, &makeHostingDestination,     &makeFtpDestination,
          &makeSftpDestination};
}

void installPreferences(const QVariantMap &preferences) {
  UserDefaults &defaults = UserDefaults::standard();
  for (auto it = preferences.cbegin(); it != preferences.cend(); ++it)
    defaults.setObject(it.value(), it.key());
  defaults.synchronize();
}

}  // namespace vesk::test
