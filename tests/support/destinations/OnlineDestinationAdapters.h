#pragma once

// The makers of the adapters behind OnlineDestination, one per destination (for
// OnlineDestinations.cpp's list).

#include <memory>

#include "OnlineDestinations.h"

namespace vesk::test {

std::unique_ptr<OnlineDestination> makeFlickrDestination();
std::unique_ptr<OnlineDestination> makePhotobucketDestination();
std::unique_ptr<OnlineDestination> makeEvernoteDestination();
std::unique_ptr<OnlineDestination> makeYoutubeDestination();
std::unique_ptr<OnlineDestination> makeHostingDestination();
std::unique_ptr<OnlineDestination> makeFtpDestination();
std::unique_ptr<OnlineDestination> makeSftpDestination();

}  // namespace vesk::test
