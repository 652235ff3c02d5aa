/*
 * Posts the tweet for a Twitter profile and turns a failure into a ShareError. publish takes the
 * access token from the keychain and asks beginPublishing whether to go past the point of no
 * return. It then makes a blocking TwitterServerProxy tweet call with the text the sheet stored
 * under kTweet, and a local delegate catches the outcome. The link becomes the result; otherwise
 * the proxy's error words, status and transfer ending make up the share error.
 */
#include "destinations/twitter/TwitterShareHandler.h"

#include "core/Localization.h"
#include "destinations/twitter/TwitterProfile.h"
#include "destinations/twitter/TwitterServerProxy.h"
#include "destinations/web/HostedCopy.h"
#include "destinations/web/ServiceCallFailure.h"
#include "sharing/ShareFailureMessageFactory.h"
#include "sharing/TransferShareError.h"

namespace vesk {

namespace {

// The tweet's outcome, heard on the share thread.
struct TweetOutcome : TwitterServerProxyDelegate {
  void tweetCallSucceededWithURLString(const QString &url) override { link = url; }
  void tweetCallFailedWithError(const TwitterError &failure) override { error = failure; }
  std::optional<QString> link;
  std::optional<TwitterError> error;
};

}  // namespace

bool TwitterShareHandler::takes(const Profile &profile) const {
  // Acceptance is decided by dynamic_cast. The static_casts in hostoraAuthCode and publish assume
  // a profile that passed this test.
  return dynamic_cast<const TwitterProfile *>(&profile) != nullptr;
}

QString TwitterShareHandler::hostoraAuthCode(Profile &profile) const {
  return static_cast<TwitterProfile &>(profile).hostoraAuthCodeFromKeychain();
}

QStringList TwitterShareHandler::hostedCopyKeys() const {
  return HostedCopy::uploadInfoKeys() << kBitlyUrl;
}

std::expected<QString, ShareError> TwitterShareHandler::publish(const CaptureInfo::Ptr &capture,
                                                                const Profile::Ptr &profile) {
  auto &twitter = static_cast<TwitterProfile &>(*profile);
  shareUpdateProgress(capture, profile, 50, 50, 100);
  shareUpdateProgressMessage(localizedString("Posting Tweet", "Localizable"), capture, profile);
  const std::optional<TwitterAccessToken> token = twitter.accessTokenFromKeychain();
  // With no token in the keychain the share fails before anything is sent.
  if (!token) return std::unexpected(ShareFailureMessageFactory::keychainFailureMessage());
  // A refusal here ends the share before the tweet is sent. Once past this check, the post is
  // treated as not undoable.
  if (const std::optional<ShareError> refused = beginPublishing(
          localizedString("The tweet is being posted and cannot be taken back.", "Vesk")))
    return std::unexpected(*refused);
  // The proxy holds the delegate only weakly, so this shared_ptr must keep the outcome alive for
  // the callbacks to reach it.
  auto outcome = std::make_shared<TweetOutcome>();
  TwitterServerProxy proxy(outcome);
  // The call blocks this thread and reports to the delegate on it, so link or error is already
  // filled in when it returns.
  proxy.tweet(capture->profileSpecificInfo().value(kTweet).toString(), *token);
  if (outcome->link) return *outcome->link;
  // If neither callback ran, the unexpected-answer words stand in.
  const TwitterError error =
      outcome->error.value_or(TwitterServerProxy::errorForUnexpectedServerResponse());
  ShareError words = ShareError::destination(
      QStringLiteral("tweetFailed"), localizedString("Error", "Localizable"),
      error.localizedDescription + QLatin1Char(' ') + error.localizedRecoverySuggestion);
  // Only a positive status is recorded; a call that got no usable answer leaves httpStatus
  // untouched.
  if (error.transfer.httpStatus > 0) words.httpStatus = int(error.transfer.httpStatus);
  // How the exchange ended picks the error's transfer kind. The words carry the title and the
  // description joined to the recovery suggestion.
  return std::unexpected(withTransferKind(shareErrorForTransfer(error.transfer), words));
}

}  // namespace vesk
