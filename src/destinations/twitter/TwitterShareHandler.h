#pragma once

#include "destinations/web/HostedCopyPostHandler.h"

namespace vesk {

// Posts the tweet that the tweet sheet wrote into the capture's destination information ("tweet")
// as a status update; the capture itself went to Hostora from the sheet, so a delete removes its
// media set there. Share thread and delete worker.
class TwitterShareHandler : public HostedCopyPostHandler {
 public:
  // Destination-information keys the tweet sheet writes.
  static inline const QString kTweet = QStringLiteral("tweet");
  static inline const QString kBitlyUrl = QStringLiteral("bitlyUrl");

  TwitterShareHandler() : HostedCopyPostHandler("twitter") {}

 protected:
  bool takes(const Profile &profile) const override;
  QString hostoraAuthCode(Profile &profile) const override;
  // The sheet's keys and the shortened link.
  QStringList hostedCopyKeys() const override;
  std::expected<QString, ShareError> publish(const CaptureInfo::Ptr &capture,
                                             const Profile::Ptr &profile) override;
};

}  // namespace vesk
