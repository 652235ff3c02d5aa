/*
 * Converts a PBUser to and from the QVariantMap kept in profile files. Empty texts are left out
 * when writing and read back as empty strings, and the login state is always written, so a round
 * trip returns the same account.
 */
#include "destinations/photobucket/PBUser.h"

namespace vesk {

QVariantMap PBUser::serializeToDictionary(bool withSecrets) const {
  QVariantMap dictionary;
  const auto put = [&](const QString &key, const QString &value) {
    if (!value.isEmpty()) dictionary.insert(key, value);
  };
  if (withSecrets) {
    put(kOauthToken, oauthToken);
    put(kOauthTokenSecret, oauthTokenSecret);
  }
  put(kUserSubdomain, userSubdomain);
  put(kUserName, userName);
  put(kUserHomeURL, userHomeURL);
  dictionary.insert(kLoginState, loginState);
  return dictionary;
}

std::optional<PBUser> PBUser::fromDictionary(const QVariantMap &dictionary) {
  // An empty map is no account. A map with only some keys gives an account whose missing texts are
  // empty and whose missing "loginState" is 0.
  if (dictionary.isEmpty()) return std::nullopt;
  PBUser user;
  user.oauthToken = dictionary.value(kOauthToken).toString();
  user.oauthTokenSecret = dictionary.value(kOauthTokenSecret).toString();
  user.userSubdomain = dictionary.value(kUserSubdomain).toString();
  user.userName = dictionary.value(kUserName).toString();
  user.userHomeURL = dictionary.value(kUserHomeURL).toString();
  user.loginState = dictionary.value(kLoginState).toInt();
  return user;
}

}  // namespace vesk
