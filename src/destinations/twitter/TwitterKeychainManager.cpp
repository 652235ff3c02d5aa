#include "destinations/twitter/TwitterKeychainManager.h"

#include <QStringList>

#include "log/HVLog.h"
#include "sharing/PasswordKeeper.h"

namespace vesk {

TwitterKeychainManager::TwitterKeychainManager(QString twitterUserId, QString hostoraEmailAddress,
                                               QString host)
    : mTwitterUserId(std::move(twitterUserId)),
      mHostoraEmailAddress(std::move(hostoraEmailAddress)),
      mHost(std::move(host)) {}

QString TwitterKeychainManager::passwordKeeperUser() const {
  return mTwitterUserId + QLatin1Char('|') + mHostoraEmailAddress;
}

void TwitterKeychainManager::parseKeychainContentsIfNeeded() {
  if (mKeychainHasBeenParsed) return;
  const PasswordKeeper::Lookup stored =
      PasswordKeeper::passwordForHost(mHost, passwordKeeperUser(), kShareType);
  if (!stored || !*stored) return;
  const QStringList fields = (*stored)->split(QLatin1Char('&'));
  if (fields.size() != 3) {
    // Never the contents: they are secrets.
    HVLogWithPrefix(LogCategory::Sharing, "twitter: keychain item has %d of 3 fields",
                    static_cast<int>(fields.size()));
    return;
  }
  mAccessToken.reset();
  if (!fields[0].isEmpty() && !fields[1].isEmpty()) {
    mAccessToken = TwitterAccessToken(fields[0], fields[1], mTwitterUserId, QString());
  }
  mHostoraAuthCode = fields[2];
  mKeychainHasBeenParsed = true;
}

bool TwitterKeychainManager::persistKeychainContents() {
  parseKeychainContentsIfNeeded();
  const QString token = mAccessToken ? mAccessToken->oAuthToken() : QString();
  const QString secret = mAccessToken ? mAccessToken->oAuthTokenSecret() : QString();
  // A value holding the separator would make an item that can never be read back.
  for (const QString *value : {&token, &secret, static_cast<const QString *>(&mHostoraAuthCode)}) {
    if (value->contains(QLatin1Char('&'))) return false;
  }
  const QString password = token + QLatin1Char('&') + secret + QLatin1Char('&') + mHostoraAuthCode;
  return PasswordKeeper::savePasswordToKeychain(password, mHost, passwordKeeperUser(), kShareType)
      .has_value();
}

std::optional<TwitterAccessToken> TwitterKeychainManager::accessToken() {
  parseKeychainContentsIfNeeded();
  return mAccessToken;
}

QString TwitterKeychainManager::hostoraAuthCode() {
  parseKeychainContentsIfNeeded();
  return mHostoraAuthCode;
}

bool TwitterKeychainManager::setAccessToken(const std::optional<TwitterAccessToken> &token) {
  parseKeychainContentsIfNeeded();
  mAccessToken = token;
  return persistKeychainContents();
}

bool TwitterKeychainManager::setHostoraAuthCode(const QString &authCode) {
  parseKeychainContentsIfNeeded();
  mHostoraAuthCode = authCode;
  return persistKeychainContents();
}

void TwitterKeychainManager::setTwitterUserId(const QString &userId) {
  parseKeychainContentsIfNeeded();
  mTwitterUserId = userId;
  if (mAccessToken) mAccessToken->setUserId(userId);
}

void TwitterKeychainManager::setHostoraEmailAddress(const QString &address) {
  parseKeychainContentsIfNeeded();
  mHostoraEmailAddress = address;
}

}  // namespace vesk
