#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

namespace vesk {

// A Photobucket account as the OAuth sign-in knows it. Login states: 0 new, 1 request token
// granted (the user is to approve it on the web site), 2 signed in (access token, secret,
// subdomain, user name and home URL known). A plain value.
struct PBUser {
  static inline const QString kOauthToken = QStringLiteral("oauth_token");
  static inline const QString kOauthTokenSecret = QStringLiteral("oauth_token_secret");
  static inline const QString kUserSubdomain = QStringLiteral("userSubdomain");
  static inline const QString kUserName = QStringLiteral("userName");
  static inline const QString kUserHomeURL = QStringLiteral("userHomeURL");
  static inline const QString kLoginState = QStringLiteral("loginState");

  QString oauthToken;
  QString oauthTokenSecret;
  QString userSubdomain;  // the user's own API host; every request for the user goes there
  QString userName;
  QString userHomeURL;
  int loginState = 0;

  // The stored form: the texts that are set and "loginState" always. `withSecrets` NO leaves the
  // token and its secret out (they belong in the keyring).
  QVariantMap serializeToDictionary(bool withSecrets = true) const;
  // Nothing for an empty dictionary; a missing "loginState" reads as 0.
  static std::optional<PBUser> fromDictionary(const QVariantMap &dictionary);
};

}  // namespace vesk
