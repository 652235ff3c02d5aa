#pragma once

#include <QVariant>
#include <QVariantMap>

#include "core/CaptureInfo.h"
#include "sharing/Profile.h"

namespace vesk {

class ShareHandlerBase;

// The progress of a destination's upload, reported through its share handler. Any thread.
namespace UploadProgress {

// The progress id an upload carries back with each report: the share's capture and profile.
QVariantMap idFor(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile);
// Reports the progress of the share `progressId` (from idFor()) names; false once the share
// should stop, which ends the upload.
bool report(ShareHandlerBase &handler, float percent, qint64 bytesSent, qint64 totalSize,
            const QVariant &progressId);

}  // namespace UploadProgress
}  // namespace vesk
