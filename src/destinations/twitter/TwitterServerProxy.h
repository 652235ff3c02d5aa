#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>
#include <stop_token>

#include "destinations/twitter/TwitterServiceSettings.h"
#include "destinations/twitter/TwitterTokens.h"
#include "net/HttpExchange.h"
#include "net/OAuth1Signature.h"
#include "net/TransferEnd.h"

namespace vesk {

// Why a Twitter call failed: the words the user is shown (what happened, what to do), the code
// they were chosen by (the reply's HTTP status, or -1 for no answer the program can use), and how
// the call's exchange ended.
struct TwitterError {
  int code = 0;
  QString localizedDescription;
  QString localizedRecoverySuggestion;
  TransferEnd transfer;

  bool operator==(const TwitterError &) const = default;
};

// Hears how a Twitter call ended; every method is optional. Called on the thread that made the
// call; an implementation that touches a window moves that work to the GUI thread itself.
class TwitterServerProxyDelegate {
 public:
  virtual ~TwitterServerProxyDelegate() = default;
  virtual void requestTokenCallSucceededWithRequestToken(const TwitterRequestToken &) {}
  virtual void requestTokenCallFailedWithError(const TwitterError &) {}
  virtual void accessTokenCallSucceededWithAccessToken(const TwitterAccessToken &) {}
  virtual void accessTokenCallFailedWithError(const TwitterError &) {}
  virtual void tweetCallSucceededWithURLString(const QString &) {}
  virtual void tweetCallFailedWithError(const TwitterError &) {}
  // A null image when the picture named by the service could not be loaded.
  virtual void iconCallSucceededWithImage(const QImage &) {}
  virtual void iconCallFailedWithError(const TwitterError &) {}
  virtual void verifyCredentialsCallReturnedValidCredentials(
      bool valid, const std::optional<TwitterError> &error) {}
};

// The Twitter REST calls, signed with OAuth 1.0a (HMAC-SHA1) with the application's consumer
// credentials and, where there is one, the user's token: the PIN authorisation (request token with
// oauth_callback=oob, the authorisation page in the browser, access token for the PIN), the status
// update, the user's picture and the credential check. Each call blocks the calling thread (never
// the GUI thread) and reports to the delegate on it. The delegate is held weakly: a pane or sheet
// that is gone when the call ends is not called.
class TwitterServerProxy {
 public:
  static constexpr int kTimeOutSeconds = 30;
  static constexpr int kTimeLimitSeconds = 120;
  static constexpr int kIconSize = 48;
  // The HTTP statuses of Twitter's answers that have words of their own.
  static constexpr int kUseProxy = 305;
  static constexpr int kUnauthorized = 401;
  static constexpr int kInternalError = 500;
  static constexpr int kBadGateway = 502;
  static constexpr int kServiceUnavailable = 503;

  explicit TwitterServerProxy(std::weak_ptr<TwitterServerProxyDelegate> delegate,
                              TwitterServiceSettings settings = TwitterServiceSettings::current());

  // A stop request ends the call in progress (it then reports the general error).
  void setStopToken(std::stop_token stop) { mStop = std::move(stop); }
  const TwitterServiceSettings &settings() const { return mSettings; }

  // GET /oauth/request_token; on success opens the authorisation page with the token alone
  // (never its secret) and reports the request token.
  void requestRequestTokenAndDirectUserToLoginPage();
  // POST /oauth/access_token with the PIN as oauth_verifier, signed with the request token.
  void verifyPin(const QString &pin, const TwitterRequestToken &requestToken);
  // POST /statuses/update.xml with "status"; reports the tweet's link on the web host.
  void tweet(const QString &text, const TwitterAccessToken &accessToken);
  // GET /account/verify_credentials.xml, then the picture it names, scaled to 48 x 48.
  void requestIconForLoggedInUserWithAccessToken(const TwitterAccessToken &accessToken);
  // GET /account/verify_credentials.xml: valid unless the reply holds "hash/error" or is
  // unreadable.
  void verifyCredentials(const TwitterAccessToken &accessToken);

  // The authorisation page for a request token.
  QString authorizationURL(const TwitterRequestToken &token) const;

  // The words for an answer the program cannot use, or none; `transfer`: how its exchange ended.
  static TwitterError errorForUnexpectedServerResponse(const TransferEnd &transfer = {});
  // The words for a reply's status (those without words of their own: the unexpected answer's).
  static TwitterError twitterErrorForHTTPResponseCode(const TransferEnd &transfer);

  // One signed exchange (exposed for the tests of the signature): `parameters` go in the query of
  // a GET and in the form body of a POST; `extraProtocol` joins the oauth_* header parameters.
  struct Reply {
    TransferEnd end{HttpExchange::Outcome::Failed};
    QByteArray body;
    // A whole reply came (any status).
    bool completed() const { return end.outcome == HttpExchange::Outcome::Completed; }
    bool succeeded() const {
      return completed() && end.httpStatus >= 200 && end.httpStatus < 300;
    }
    // The words for the call's failure: by the reply's status, else the unexpected answer's.
    TwitterError error() const;
  };
  Reply signedCall(const QString &method, const QString &path, const OAuth1::Parameters &parameters,
                   const TwitterTokenBase *token, const OAuth1::Parameters &extraProtocol = {});

 private:
  std::shared_ptr<TwitterServerProxyDelegate> delegate() const { return mDelegate.lock(); }
  QImage loadPicture(const QString &address);

  std::weak_ptr<TwitterServerProxyDelegate> mDelegate;
  TwitterServiceSettings mSettings;
  std::stop_token mStop;
};

}  // namespace vesk
