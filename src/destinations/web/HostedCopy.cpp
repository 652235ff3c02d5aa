/*
 * Helpers for the copy of a capture that a compose sheet uploads to the hosting service. They
 * remove a media set by its id, remove it after a failed share and clear its keys from the
 * capture's record, test whether a record names a copy, and build the message for a share whose
 * record names none. Each helper reads the media set id in the capture's destination information.
 */
#include "destinations/web/HostedCopy.h"

#include "core/Localization.h"
#include "destinations/web/ServiceCallFailure.h"
#include "hosting/HostoraErrorCode.h"
#include "hosting/HostoraOMatic.h"
#include "log/HVLog.h"
#include "sharing/ShareFailureMessageFactory.h"
#include "sharing/TransferShareError.h"

namespace vesk::HostedCopy {

QStringList uploadInfoKeys() {
  return {HostoraOMatic::kUploadInfoMediaSetId, HostoraOMatic::kUploadInfoURL,
          HostoraOMatic::kUploadInfoThumbnailURL};
}

std::expected<void, ShareError> remove(const QString &mediaSetId,
                                       const std::function<QString()> &authCode,
                                       const char *service) {
  // With no set, `authCode` is never called, so the keyring is not read.
  if (mediaSetId.isEmpty()) return {};
  const QString code = authCode();
  // A missing code is reported as a failure rather than as success, since the copy would otherwise
  // stay online unnoticed.
  if (code.isEmpty()) return std::unexpected(ShareFailureMessageFactory::keychainFailureMessage());
  const std::expected<void, HostoraOMaticError> deleted =
      HostoraOMatic().deleteMediaSet(mediaSetId, code);
  // A set the service no longer knows counts as removed, so a repeated delete succeeds.
  if (deleted || deleted.error().code == HostoraErrorCode::kMediaSetNotFound) return {};
  HVLogWithPrefix(LogCategory::Sharing, "%s couldn't delete on Hostora (%d)", service,
                  deleted.error().code);
  // The error's kind comes from the call's transfer; the words are those of a failed delete.
  return std::unexpected(withTransferKind(
      shareErrorForTransfer(deleted.error().transfer),
      ShareError::destination(QStringLiteral("hostoraDeleteFailed"),
                              QStringLiteral("Well, that didn't work"),
                              QStringLiteral("Could not delete on Hostora"))));
}

void removeAfterFailedShare(CaptureInfo &capture, const QStringList &keys,
                            const std::function<QString()> &authCode, const char *service) {
  QVariantMap info = capture.profileSpecificInfo();
  const QString mediaSetId = info.value(HostoraOMatic::kUploadInfoMediaSetId).toString();
  // No media set means the upload never finished, and the record stays untouched.
  if (mediaSetId.isEmpty()) return;
  // If removal fails, the keys stay so that a later history delete can find the copy and try
  // again.
  if (!remove(mediaSetId, authCode, service)) {
    HVLogWithPrefix(LogCategory::Sharing,
                    "%s: the hosted copy of a share that failed stays in its record", service);
    return;
  }
  HVLogWithPrefix(LogCategory::Sharing, "%s: removed the hosted copy of a share that failed",
                  service);
  // Keys are dropped only after the service confirmed the removal.
  for (const QString &key : keys) info.remove(key);
  capture.setProfileSpecificInfo(info);
}

bool isRecordedIn(const CaptureInfo &capture) {
  return !capture.profileSpecificInfo()
              .value(HostoraOMatic::kUploadInfoMediaSetId)
              .toString()
              .isEmpty();
}

ShareError notUploadedMessage(const CaptureInfo &capture, const Profile &profile) {
  // The capture's share location is preferred; when it is empty, the profile's name fills in the
  // button the message names.
  const QString button =
      capture.shareLocation().isEmpty() ? profile.profileName() : capture.shareLocation();
  return ShareError::destination(
      QStringLiteral("notOnHostora"), localizedString("Capture Not Shared", "Vesk"),
      localizedString("This capture is no longer on Hostora. Open it from your History and press "
                      "\"%1\" in the editor to share it again.",
                      "Localizable")
          .arg(button));
}

}  // namespace vesk::HostedCopy
