/*
 * Checks that the capture decodes as an image and then reports success or failure to the share
 * base class; the copy itself is done by the success step, and deleting always succeeds because
 * nothing was stored.
 */
#include "destinations/copy/CopyShareHandler2.h"

#include <QImageReader>

#include "core/Localization.h"
#include "log/HVLog.h"
#include "sharing/ShareFailureMessageFactory.h"

namespace vesk {

void CopyShareHandler2::share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) {
  // Clears any URL the capture carried before either outcome, since a copy to the clipboard
  // produces no address.
  capture->setUrl(QString());
  // Decoded in full: a damaged file can pass the header check and would leave the clipboard
  // unchanged behind a reported success.
  if (!capture->isImage() || QImageReader(capture->filePath()).read().isNull()) {
    HVLogWithPrefix(LogCategory::Error | LogCategory::Sharing, "Copy: %s is no readable image",
                    qPrintable(capture->filePath()));
    // The failure is marked with the destination code "notAnImage", and its text points the user
    // to the History, where the capture remains.
    shareFailed(capture, profile,
                ShareError::destination(QStringLiteral("notAnImage"),
                                        localizedString("Error", "Notifications"),
                                        localizedString("Your capture was not shared but is in "
                                                        "your History.",
                                                        "Vesk")));
    return;
  }
  shareCompletedSuccessfully(capture, profile);
}

void CopyShareHandler2::deleteWithProfile(const CaptureInfo::Ptr &capture,
                                          const Profile::Ptr &profile) {
  // Reported as done at once and for every capture, because the share left nothing to remove.
  deleteCompletedSuccessfully(capture, profile);
}

}  // namespace vesk
