/*
 * Shares a capture that a compose sheet already put on the hosting service. share checks the
 * profile and the recorded copy, then calls the subclass's publish for the post; if publishing
 * fails, it removes the hosted copy before reporting. A delete from the history goes through
 * removeRemoteCopy, which removes the copy named by the record's media set id.
 */
#include "destinations/web/HostedCopyPostHandler.h"

#include "destinations/web/HostedCopy.h"
#include "hosting/HostoraOMatic.h"
#include "sharing/ReachabilityChecker.h"
#include "sharing/ShareFailureMessageFactory.h"

namespace vesk {

QStringList HostedCopyPostHandler::hostedCopyKeys() const { return HostedCopy::uploadInfoKeys(); }

void HostedCopyPostHandler::share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
  // A profile this handler does not take ends the share with the unknown-error message before
  // anything else is checked.
  if (!takes(*profile)) {
    shareFailed(capture, profile, ShareFailureMessageFactory::unknownErrorMessage());
    return;
  }
  // The sheet put the capture on Hostora; a record without that copy has nothing the post could
  // link to.
  if (!HostedCopy::isRecordedIn(*capture)) {
    shareFailed(capture, profile, HostedCopy::notUploadedMessage(*capture, *profile));
    return;
  }
  const std::expected<QString, ShareError> link = publish(capture, profile);
  if (link) {
    // The post's link becomes the capture's URL.
    capture->setUrl(*link);
    shareCompletedSuccessfully(capture, profile);
    return;
  }
  // A post that is not published takes its hosted copy with it.
  HostedCopy::removeAfterFailedShare(
      *capture, hostedCopyKeys(), [&] { return hostoraAuthCode(*profile); }, mService);
  shareFailed(capture, profile, link.error());
}

std::optional<ShareError> HostedCopyPostHandler::beginPublishing(const QString &refusal) {
  if (!isConnected()) return ShareFailureMessageFactory::internetNotFoundMessage();
  // Connectivity is checked first; a false from refuseStops is reported as a cancelled upload.
  if (!refuseStops(refusal)) return ShareFailureMessageFactory::uploadCanceledMessage();
  return std::nullopt;
}

std::expected<void, ShareError> HostedCopyPostHandler::removeRemoteCopy(
    const QVariantMap &identity, const Profile::Ptr &profile, std::stop_token) {
  return HostedCopy::remove(
      identity.value(HostoraOMatic::kUploadInfoMediaSetId).toString(),
      [&] { return profile && takes(*profile) ? hostoraAuthCode(*profile) : QString(); },
      mService);
}

void HostedCopyPostHandler::deleteWithProfile(const CaptureInfo::Ptr &capture,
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
