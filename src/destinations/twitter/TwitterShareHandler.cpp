#include "destinations/twitter/TwitterShareHandler.h"

#include "core/Localization.h"
#include "destinations/twitter/TwitterProfile.h"
#include "destinations/twitter/TwitterServerProxy.h"
#include "destinations/web/HostedCopy.h"
#include "destinations/web/ServiceCallFailure.h"
#include "log/HVLog.h"
#include "sharing/ReachabilityChecker.h"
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

void TwitterShareHandler::share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
  auto twitter = std::dynamic_pointer_cast<TwitterProfile>(profile);
  if (!twitter) {
    shareFailed(capture, profile, ShareFailureMessageFactory::unknownErrorMessage());
    return;
  }
  // The sheet put the capture on Hostora; a record without that copy (shared again from the
  // history after its copy was removed) has nothing the tweet could link to.
  if (!HostedCopy::isRecordedIn(*capture)) {
    shareFailed(capture, profile, HostedCopy::notUploadedMessage(*capture, *profile));
    return;
  }
  // A tweet that is not posted takes its hosted copy with it.
  const auto fail = [&](const ShareError &error) {
    HostedCopy::removeAfterFailedShare(
        *capture, HostedCopy::uploadInfoKeys() << kBitlyUrl,
        [&] { return twitter->hostoraAuthCodeFromKeychain(); }, "twitter");
    shareFailed(capture, profile, error);
  };
  shareUpdateProgress(capture, profile, 50, 50, 100);
  shareUpdateProgressMessage(localizedString("Posting Tweet", "Localizable"), capture, profile);
  const std::optional<TwitterAccessToken> token = twitter->accessTokenFromKeychain();
  if (!token) return fail(ShareFailureMessageFactory::keychainFailureMessage());
  if (!isConnected()) return fail(ShareFailureMessageFactory::internetNotFoundMessage());
  // A tweet that went out cannot be taken back: from here on a Stop is refused.
  if (!refuseStops(localizedString("The tweet is being posted and cannot be taken back.", "Vesk")))
    return fail(ShareFailureMessageFactory::uploadCanceledMessage());
  auto outcome = std::make_shared<TweetOutcome>();
  TwitterServerProxy proxy(outcome);
  proxy.tweet(capture->profileSpecificInfo().value(kTweet).toString(), *token);
  if (outcome->link) {
    capture->setUrl(*outcome->link);
    shareCompletedSuccessfully(capture, profile);
    return;
  }
  const TwitterError error =
      outcome->error.value_or(TwitterServerProxy::errorForUnexpectedServerResponse());
  ShareError words = ShareError::destination(
      QStringLiteral("tweetFailed"), localizedString("Error", "Localizable"),
      error.localizedDescription + QLatin1Char(' ') + error.localizedRecoverySuggestion);
  if (error.transfer.httpStatus > 0) words.httpStatus = int(error.transfer.httpStatus);
  fail(withTransferKind(shareErrorForTransfer(error.transfer), words));
}

std::expected<void, ShareError> TwitterShareHandler::removeRemoteCopy(const QVariantMap &identity,
                                                                      const Profile::Ptr &profile,
                                                                      std::stop_token) {
  auto twitter = std::dynamic_pointer_cast<TwitterProfile>(profile);
  return HostedCopy::remove(
      identity.value(kMediaSetId).toString(),
      [&] { return twitter ? twitter->hostoraAuthCodeFromKeychain() : QString(); }, "twitter");
}

void TwitterShareHandler::deleteWithProfile(const CaptureInfo::Ptr &capture,
                                            const Profile::Ptr &profile) {
  const std::expected<void, ShareError> removed =
      removeRemoteCopy(capture->profileSpecificInfo(), profile, {});
  if (removed) {
    deleteCompletedSuccessfully(capture, profile);
  } else {
    deleteFailed(capture, profile, removed.error());
  }
}

}  // namespace vesk
