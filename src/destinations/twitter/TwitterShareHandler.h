#pragma once

#include "sharing/ShareHandlerBase.h"

namespace vesk {

// Posts the tweet that the tweet sheet wrote into the capture's destination information ("tweet")
// as a status update; the capture itself went to Hostora from the sheet, so a delete removes its
// media set there. Nothing goes to the clipboard. Share thread and delete worker.
class TwitterShareHandler : public ShareHandlerBase {
 public:
  // Destination-information keys the tweet sheet writes.
  static inline const QString kTweet = QStringLiteral("tweet");
  static inline const QString kBitlyUrl = QStringLiteral("bitlyUrl");
  static inline const QString kMediaSetId = QStringLiteral("mediaSetId");

 protected:
  void share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override;
  void deleteWithProfile(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override;
  // Removes the hosted copy (a sheet's the service would not delete, settled at the next start).
  std::expected<void, ShareError> removeRemoteCopy(const QVariantMap &identity,
                                                   const Profile::Ptr &profile,
                                                   std::stop_token stop) override;
};

}  // namespace vesk
