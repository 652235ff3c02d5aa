#include "destinations/facebook/FacebookShareHandler.h"

#include "core/Localization.h"
#include "destinations/facebook/FacebookProfile.h"
#include "destinations/facebook/FacebookRESTServer.h"
#include "hosting/HostoraOMatic.h"
#include "log/HVLog.h"
#include "sharing/ReachabilityChecker.h"
#include "sharing/ShareFailureMessageFactory.h"

namespace vesk {

ShareError FacebookShareHandler::deleteOnHostoraFailedMessage() {
  return ShareError::destination(QStringLiteral("hostoraDeleteFailed"),
                                 QStringLiteral("Well, that didn't work"),
                                 QStringLiteral("Could not delete on Hostora"));
}

void FacebookShareHandler::share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
  auto facebook = std::dynamic_pointer_cast<FacebookProfile>(profile);
  if (!facebook) {
    shareFailed(capture, profile, ShareFailureMessageFactory::unknownErrorMessage());
    return;
  }
  shareUpdateProgress(capture, profile, 0, 0, 1000);
  shareUpdateProgressMessage(localizedString("Posting to your Wall", "Localizable"), capture,
                             profile);
  const QString sessionKey = facebook->facebookSessionkey();
  const QString secret = facebook->keychainValueForKey(FacebookProfile::kFacebookInfo);
  if (sessionKey.isEmpty() || secret.isEmpty()) {
    shareFailed(capture, profile, ShareFailureMessageFactory::keychainFailureMessage());
    return;
  }
  if (!isConnected()) {
    shareFailed(capture, profile, ShareFailureMessageFactory::internetNotFoundMessage());
    return;
  }
  FacebookRESTServer server;
  const QVariantMap result =
      server.publishToStream(capture->profileSpecificInfo(), sessionKey, secret);
  const QString link = result.value(FacebookRESTServer::kPublishURL).toString();
  if (!link.isEmpty()) {
    capture->setUrl(link);
    shareCompletedSuccessfully(capture, profile);
    return;
  }
  const QString code = result.value(FacebookRESTServer::kPublishErrorCode).toString();
  HVLogWithPrefix(
      LogCategory::Sharing, "facebook couldn't publish (%s): %s", qUtf8Printable(code),
      qUtf8Printable(result.value(FacebookRESTServer::kPublishErrorMessage).toString()));
  shareFailed(capture, profile,
              ShareError::destination(
                  QStringLiteral("publishFailed"),
                  localizedString("Could not publish to Facebook", "Localizable"),
                  localizedString("An unexpected problem occurred while posting to Facebook (%1)",
                                  "Localizable")
                      .arg(code)));
}

void FacebookShareHandler::deleteWithProfile(const CaptureInfo::Ptr &capture,
                                             const Profile::Ptr &profile) {
  auto facebook = std::dynamic_pointer_cast<FacebookProfile>(profile);
  const QString mediaSetId =
      capture->profileSpecificInfo().value(HostoraOMatic::kUploadInfoMediaSetId).toString();
  if (mediaSetId.isEmpty()) {
    deleteCompletedSuccessfully(capture, profile);
    return;
  }
  const QString authCode =
      facebook ? facebook->keychainValueForKey(FacebookProfile::kHostoraAuth) : QString();
  if (authCode.isEmpty()) {
    // Reporting success would leave the hosted copy online while the history forgets it.
    deleteFailed(capture, profile, ShareFailureMessageFactory::keychainFailureMessage());
    return;
  }
  const auto deleted = HostoraOMatic().deleteMediaSet(mediaSetId, authCode);
  if (deleted) {
    deleteCompletedSuccessfully(capture, profile);
    return;
  }
  HVLogWithPrefix(LogCategory::Sharing, "facebook couldn't delete on Hostora (%d)",
                  deleted.error().code);
  deleteFailed(capture, profile, deleteOnHostoraFailedMessage());
}

}  // namespace vesk
