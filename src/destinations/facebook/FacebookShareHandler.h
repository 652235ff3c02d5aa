#pragma once

#include "sharing/ShareHandlerBase.h"

namespace vesk {

// Publishes the wall post the post sheet wrote (a link to the capture's hosted copy with its
// thumbnail); a delete removes the hosted copy, the post stays. Nothing goes to the clipboard.
// Share thread and delete worker.
class FacebookShareHandler : public ShareHandlerBase {
 protected:
  void share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override;
  void deleteWithProfile(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override;
  // Removes the hosted copy (a sheet's the service would not delete, settled at the next start).
  std::expected<void, ShareError> removeRemoteCopy(const QVariantMap &identity,
                                                   const Profile::Ptr &profile,
                                                   std::stop_token stop) override;
};

}  // namespace vesk
