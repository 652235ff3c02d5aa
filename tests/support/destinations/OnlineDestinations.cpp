/*
 * Lists the adapter makers: the web destinations in a fixed order, then FTP and SFTP.
 * onlineDestinations therefore starts with exactly the entries of onlineWebDestinations.
 */
#include "OnlineDestinations.h"

#include "OnlineDestinationAdapters.h"
#include "platform/UserDefaults.h"

namespace vesk::test {

std::vector<std::function<std::unique_ptr<OnlineWebDestination>()>> onlineWebDestinations() {
  return {&makeFlickrDestination, &makePhotobucketDestination, &makeEvernoteDestination,
          &makeYoutubeDestination, &makeHostingDestination};
}

std::vector<std::function<std::unique_ptr<OnlineDestination>()>> onlineDestinations() {
  std::vector<std::function<std::unique_ptr<OnlineDestination>()>> all;
  // Each maker returning the web type is moved into one returning the base type; unique_ptr's
  // conversion to its base allows it.
  for (auto &make : onlineWebDestinations()) all.emplace_back(std::move(make));
  all.emplace_back(&makeFtpDestination);
  all.emplace_back(&makeSftpDestination);
  return all;
}

void installPreferences(const QVariantMap &preferences) {
  UserDefaults &defaults = UserDefaults::standard();
  // Each entry is stored under its own key, with one synchronize after all of them.
  for (auto it = preferences.cbegin(); it != preferences.cend(); ++it)
    defaults.setObject(it.value(), it.key());
  defaults.synchronize();
}

}  // namespace vesk::test
