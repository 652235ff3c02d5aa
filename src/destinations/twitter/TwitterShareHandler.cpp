#include "destinations/twitter/TwitterShareHandler.h"

#include "core/Localization.h"
#include "destinations/twitter/TwitterProfile.h"
#include "destinations/twitter/TwitterServerProxy.h"
#include "hosting/HostoraOMatic.h"
#include "log/HVLog.h"
#include "sharing/DeleteFailureMessageFactory.h"
#include "sharing/ReachabilityChecker.h"
#include "sharing/ShareFailureMessageFactory.h"

namespace vesk {

namespace {

// The tweet's outcome, heard on the share thread.
struct TweetOutcome : TwitterServerProxyDelegate {
  void tweetCallSucceededWithURLString(const QString &url) override { link = url; }
  void tweetCallFailedWithError(const HostoraOMaticError &failure) override { error = failure; }
  std::optional<QString> link;
  std::optional<HostoraOMaticError> error;
};

}  // namespace

ShareError TwitterShareHandler::deleteOnHostoraFailedMessage() {
  return ShareError::destination(QStringLiteral("hostoraDeleteFailed"),
                                 QStringLiteral("Well, that didn't work"),
                                 QStringLiteral("Could not delete on Hostora"));
}

void TwitterShareHandler::share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
  auto twitter = std::dynamic_pointer_cast<TwitterProfile>(profile);
  if (!twitter) {
    shareFailed(capture, profile, ShareFailureMessageFactory::unknownErrorMessage());
    return;
  }
  shareUpdateProgress(capture, profile, 50, 50, 100);
  shareUpdateProgressMessage(localizedString("Posting Tweet", "Localizable"), capture, profile);
  const std::optional<TwitterAccessToken> token = twitter->accessTokenFromKeychain();
  if (!token) {
    shareFailed(capture, profile, ShareFailureMessageFactory::keychainFailureMessage());
    return;
  }
  if (!isConnected()) {
    shareFailed(capture, profile, ShareFailureMessageFactory::internetNotFoundMessage());
    return;
  }
  if (shareShouldCancel()) {
    shareFailed(capture, profile, ShareFailureMessageFactory::uploadCanceledMessage());
    return;
  }
  auto outcome = std::make_shared<TweetOutcome>();
  TwitterServerProxy proxy(outcome);
  proxy.tweet(capture->profileSpecificInfo().value(kTweet).toString(), *token);
  if (outcome->link) {
    capture->setUrl(*outcome->link);
    shareCompletedSuccessfully(capture, profile);
    return;
  }
  const HostoraOMaticError error =
      outcome->error.value_or(TwitterServerProxy::errorForUnexpectedServerResponse());
  ShareError failure = ShareError::destination(
      QStringLiteral("tweetFailed"), localizedString("Error", "Localizable"),
      error.localizedDescription + QLatin1Char(' ') + error.localizedRecoverySuggestion);
  if (error.code > 0) failure.httpStatus = error.code;
  shareFailed(capture, profile, failure);
}

void TwitterShareHandler::deleteWithProfile(const CaptureInfo::Ptr &capture,
                                            const Profile::Ptr &profile) {
  auto twitter = std::dynamic_pointer_cast<TwitterProfile>(profile);
  const QString mediaSetId = capture->profileSpecificInfo().value(kMediaSetId).toString();
  if (mediaSetId.isEmpty()) {
    // The upload never finished: nothing is online.
    deleteCompletedSuccessfully(capture, profile);
    return;
  }
  const QString authCode = twitter ? twitter->hostoraAuthCodeFromKeychain() : QString();
  if (authCode.isEmpty()) {
    // Reporting success here would leave the media set online while the history forgets it.
    deleteFailed(capture, profile, ShareFailureMessageFactory::keychainFailureMessage());
    return;
  }
  HostoraOMatic facade;
  const std::expected<void, HostoraOMaticError> deleted =
      facade.deleteMediaSet(mediaSetId, authCode);
  if (deleted) {
    deleteCompletedSuccessfully(capture, profile);
    return;
  }
  HVLogWithPrefix(LogCategory::Sharing, "twitter couldn't delete on Hostora (%d)",
                  deleted.error().code);
  deleteFailed(capture, profile, deleteOnHostoraFailedMessage());
}

}  // namespace vesk
