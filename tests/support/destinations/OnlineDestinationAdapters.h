#pragma once

// The makers of the adapters behind OnlineDestination, one per destination (for
// OnlineDestinations.cpp's list).

#include <memory>

#include "OnlineDestinations.h"

namespace vesk::test {

std::unique_ptr<OnlineWebDestination> makeFlickrDestination();
std::unique_ptr<OnlineWebDestination> makePhotobucketDestination();
std::unique_ptr<OnlineWebDestination> makeEvernoteDestination();
std::unique_ptr<OnlineWebDestination> makeYoutubeDestination();
std::unique_ptr<OnlineWebDestination> makeHostingDestination();
std::unique_ptr<OnlineDestination> makeFtpDestination();
std::unique_ptr<OnlineDestination> makeSftpDestination();

}  // namespace vesk::test
