#pragma once

#include <QUrl>
#include <optional>
#include <stop_token>

#include "destinations/twitter/TwitterServiceSettings.h"

namespace vesk {

// Turns the hosting link of an uploaded capture into a bit.ly short link. Blocks the calling
// thread (the upload's); errors only give no link, the caller then keeps the long one.
class VeskBitlyProvider {
 public:
  static inline const QString kLogin = QStringLiteral("holvanevesk");

  explicit VeskBitlyProvider(TwitterServiceSettings settings = TwitterServiceSettings::current())
      : mSettings(std::move(settings)) {}

  // GET https://<bit.ly host>/shorten?version=2.0.1&format=xml&longUrl=...&login=...&apiKey=...
  // with the long link percent-escaped; the last "bitly/results/nodeKeyVal/shortUrl".
  std::optional<QUrl> shortenURL(const QUrl &longURL, std::stop_token stop = {}) const;

 private:
  TwitterServiceSettings mSettings;
};

}  // namespace vesk
