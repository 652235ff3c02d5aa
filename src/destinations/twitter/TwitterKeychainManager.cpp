/*
 * Reads the profile's keyring item on first access and caches its three fields. Each value setter
 * changes the cache and then rewrites the whole item through KeyringFields, under the host,
 * "userId|email" and the share type.
 */
#include "destinations/twitter/TwitterKeychainManager.h"

#include "destinations/web/KeyringFields.h"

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
  // After one good read, the cache answers every access, and changes made to the item elsewhere
  // are not read again.
  if (mKeychainHasBeenParsed) return;
  const std::optional<QStringList> fields =
      KeyringFields::read(mHost, passwordKeeperUser(), kShareType, 3);
  // With no item, or one of the wrong field count, the flag stays false so the next access reads
  // again, and the cached values are left as they were.
  if (!fields) return;
  mAccessToken.reset();
  // A token needs both the token and the secret; if either is empty, no token is held.
  if (!(*fields)[0].isEmpty() && !(*fields)[1].isEmpty()) {
    mAccessToken = TwitterAccessToken((*fields)[0], (*fields)[1], mTwitterUserId, QString());
  }
  mHostoraAuthCode = (*fields)[2];
  mKeychainHasBeenParsed = true;
}

bool TwitterKeychainManager::persistKeychainContents() {
  parseKeychainContentsIfNeeded();
  // A missing token is written as two empty fields, which the next read turns back into no token.
  return KeyringFields::write({mAccessToken ? mAccessToken->oAuthToken() : QString(),
                               mAccessToken ? mAccessToken->oAuthTokenSecret() : QString(),
                               mHostoraAuthCode},
                              mHost, passwordKeeperUser(), kShareType);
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
  // Reading before the change makes sure the auth code already in the item is written back
  // unchanged rather than as empty.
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
  // This must come before the rename, since a read after it would look the item up under the new
  // user.
  parseKeychainContentsIfNeeded();
  mTwitterUserId = userId;
  if (mAccessToken) mAccessToken->setUserId(userId);
}

void TwitterKeychainManager::setHostoraEmailAddress(const QString &address) {
  parseKeychainContentsIfNeeded();
  mHostoraEmailAddress = address;
}

}  // namespace vesk
