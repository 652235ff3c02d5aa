/*
 * Packs a share's capture and profile into a variant map that travels with an upload as its
 * progress id. Each report unpacks the map to name the share to the handler.
 */
#include "destinations/UploadProgress.h"

#include "sharing/ShareHandlerBase.h"

namespace vesk::UploadProgress {

namespace {

const QString kCapture = QStringLiteral("capture");
const QString kProfile = QStringLiteral("profile");

}  // namespace

QVariantMap idFor(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
  return {{kCapture, QVariant::fromValue(capture)}, {kProfile, QVariant::fromValue(profile)}};
}

bool report(ShareHandlerBase &handler, float percent, qint64 bytesSent, qint64 totalSize,
            const QVariant &progressId) {
  // A share that should cancel reports nothing, and the false result ends the upload.
  if (handler.shareShouldCancel()) return false;
  const QVariantMap objects = progressId.toMap();
  handler.shareUpdateProgress(objects.value(kCapture).value<CaptureInfo::Ptr>(),
                              objects.value(kProfile).value<Profile::Ptr>(), percent, bytesSent,
                              totalSize);
  return true;
}

}  // namespace vesk::UploadProgress
