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
};

}  // namespace vesk
