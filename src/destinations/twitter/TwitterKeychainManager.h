#pragma once

#include <QString>
#include <optional>

#include "destinations/twitter/TwitterTokens.h"

namespace vesk {

// The Twitter access token and the Hostora auth code of one Twitter profile, kept together in one
// keyring item: host the Twitter API host, user "<Twitter user id>|<Hostora e-mail>", share type
// "Twitter", password "<token>&<token secret>&<auth code>" (a missing value is an empty field).
// An item that does not split into exactly three fields is ignored and read again on the next
// access. Values live in memory once read; each value setter writes the whole item. Used by one
// thread at a time (each profile copy has its own manager); the keyring calls block.
class TwitterKeychainManager {
 public:
  static inline const QString kShareType = QStringLiteral("Twitter");

  // `host` names the item (the Twitter API host).
  TwitterKeychainManager(QString twitterUserId, QString hostoraEmailAddress, QString host);

  std::optional<TwitterAccessToken> accessToken();
  QString hostoraAuthCode();
  // Replace one value and write the item; false when the keyring write failed.
  bool setAccessToken(const std::optional<TwitterAccessToken> &token);
  bool setHostoraAuthCode(const QString &authCode);

  // Read the item under the current account first, then rename: the next value setter writes
  // everything under the new account (the old item stays in the keyring).
  void setTwitterUserId(const QString &userId);
  void setHostoraEmailAddress(const QString &address);

  const QString &twitterUserId() const { return mTwitterUserId; }
  const QString &hostoraEmailAddress() const { return mHostoraEmailAddress; }
  QString passwordKeeperUser() const;

 private:
  void parseKeychainContentsIfNeeded();
  bool persistKeychainContents();

  QString mTwitterUserId;
  QString mHostoraEmailAddress;
  QString mHost;
  std::optional<TwitterAccessToken> mAccessToken;
  QString mHostoraAuthCode;
  bool mKeychainHasBeenParsed = false;
};

}  // namespace vesk
