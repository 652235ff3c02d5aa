#include "destinations/facebook/FacebookShareHandler.h"

#include "core/Localization.h"
#include "destinations/facebook/FacebookProfile.h"
#include "destinations/facebook/FacebookRESTServer.h"
#include "destinations/web/HostedCopy.h"
#include "hosting/HostoraOMatic.h"
#include "log/HVLog.h"
#include "sharing/ReachabilityChecker.h"
#include "sharing/ShareFailureMessageFactory.h"

namespace vesk {

void FacebookShareHandler::share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
  auto facebook = std::dynamic_pointer_cast<FacebookProfile>(profile);
  if (!facebook) {
    shareFailed(capture, profile, ShareFailureMessageFactory::unknownErrorMessage());
    return;
  }
  // The sheet put the capture on Hostora; a record without that copy (shared again from the
  // history after its copy was removed) has nothing the post could link to.
  if (!HostedCopy::isRecordedIn(*capture)) {
    shareFailed(capture, profile, HostedCopy::notUploadedMessage(*capture, *profile));
    return;
  }
  // A post that is not published takes its hosted copy with it.
  const auto fail = [&](const ShareError &error) {
    HostedCopy::removeAfterFailedShare(
        *capture, HostedCopy::uploadInfoKeys(),
        [&] { return facebook->keychainValueForKey(FacebookProfile::kHostoraAuth); }, "facebook");
    shareFailed(capture, profile, error);
  };
  shareUpdateProgress(capture, profile, 0, 0, 1000);
  shareUpdateProgressMessage(localizedString("Posting to your Wall", "Localizable"), capture,
                             profile);
  const QString sessionKey = facebook->facebookSessionkey();
  const QString secret = facebook->keychainValueForKey(FacebookProfile::kFacebookInfo);
  if (sessionKey.isEmpty() || secret.isEmpty())
    return fail(ShareFailureMessageFactory::keychainFailureMessage());
  if (!isConnected()) return fail(ShareFailureMessageFactory::internetNotFoundMessage());
  // A post that went out cannot be taken back: from here on a Stop is refused.
  if (!refuseStops(localizedString("The post is being published and cannot be taken back.", "Vesk")))
    return fail(ShareFailureMessageFactory::uploadCanceledMessage());
  FacebookRESTServer server;
  const auto published = server.publishToStream(capture->profileSpecificInfo(), sessionKey, secret);
  if (published) {
    capture->setUrl(*published);
    shareCompletedSuccessfully(capture, profile);
    return;
  }
  const FacebookRESTServer::PublishFailure &failure = published.error();
  HVLogWithPrefix(LogCategory::Sharing, "facebook couldn't publish (%s): %s",
                  qUtf8Printable(failure.code), qUtf8Printable(failure.call.error.msg));
  fail(withTransferKind(
      failure.call.transferError(),
      ShareError::destination(
          QStringLiteral("publishFailed"),
          localizedString("Could not publish to Facebook", "Localizable"),
          localizedString("An unexpected problem occurred while posting to Facebook (%1)",
                          "Localizable")
              .arg(failure.code))));
}

std::expected<void, ShareError> FacebookShareHandler::removeRemoteCopy(
    const QVariantMap &identity, const Profile::Ptr &profile, std::stop_token) {
  auto facebook = std::dynamic_pointer_cast<FacebookProfile>(profile);
  return HostedCopy::remove(
      identity.value(HostoraOMatic::kUploadInfoMediaSetId).toString(),
      [&] {
        return facebook ? facebook->keychainValueForKey(FacebookProfile::kHostoraAuth) : QString();
      },
      "facebook");
}

void FacebookShareHandler::deleteWithProfile(const CaptureInfo::Ptr &capture,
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
