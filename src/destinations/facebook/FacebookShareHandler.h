#pragma once

#include "destinations/web/HostedCopyPostHandler.h"

namespace vesk {

// Publishes the wall post the post sheet wrote (a link to the capture's hosted copy with its
// thumbnail); a delete removes the hosted copy, the post stays. Share thread and delete worker.
class FacebookShareHandler : public HostedCopyPostHandler {
 public:
  FacebookShareHandler() : HostedCopyPostHandler("facebook") {}

 protected:
  bool takes(const Profile &profile) const override;
  QString hostoraAuthCode(Profile &profile) const override;
  std::expected<QString, ShareError> publish(const CaptureInfo::Ptr &capture,
                                             const Profile::Ptr &profile) override;
};

}  // namespace vesk
