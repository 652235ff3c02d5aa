#pragma once

#include <QString>
#include <optional>

namespace vesk {

// An OAuth token and its secret. The secret is never logged or shown.
class TwitterTokenBase {
 public:
  TwitterTokenBase() = default;
  TwitterTokenBase(QString token, QString secret)
      : mOAuthToken(std::move(token)), mOAuthTokenSecret(std::move(secret)) {}

  const QString &oAuthToken() const { return mOAuthToken; }
  const QString &oAuthTokenSecret() const { return mOAuthTokenSecret; }

 private:
  QString mOAuthToken;
  QString mOAuthTokenSecret;
};

// The short-lived token of one PIN authorisation.
class TwitterRequestToken : public TwitterTokenBase {
 public:
  using TwitterTokenBase::TwitterTokenBase;
  // From a form-encoded reply ("oauth_token=...&oauth_token_secret=..."); nothing unless both
  // are there and the token is not empty.
  static std::optional<TwitterRequestToken> fromHTTPResponseBody(const QString &body);
};

// The lasting token of an authorised account.
class TwitterAccessToken : public TwitterTokenBase {
 public:
  TwitterAccessToken() = default;
  TwitterAccessToken(QString token, QString secret, QString userId, QString screenName)
      : TwitterTokenBase(std::move(token), std::move(secret)),
        mUserId(std::move(userId)),
        mScreenName(std::move(screenName)) {}

  const QString &userId() const { return mUserId; }
  void setUserId(const QString &userId) { mUserId = userId; }
  const QString &screenName() const { return mScreenName; }
  void setScreenName(const QString &name) { mScreenName = name; }

  // From the access-token reply: pieces split at "&", each at "=" (first part the key, last the
  // value); "oauth_token", "oauth_token_secret", "user_id" and "screen_name" are taken, a later
  // piece replacing an earlier one. Nothing unless all four are present.
  static std::optional<TwitterAccessToken> accessTokenWithHTTPResponse(const QString &body);

 private:
  QString mUserId;
  QString mScreenName;
};

}  // namespace vesk
