#pragma once

#include "sharing/ShareHandlerBase.h"

namespace vesk {

// "Copy": nothing to upload; the success step puts the captured image on the clipboard.
class CopyShareHandler2 : public ShareHandlerBase {
 protected:
  // Fails when the capture is not a readable image, rather than reporting a copy that never
  // reached the clipboard.
  void share(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override;
  // Nothing was stored anywhere, so there is nothing to delete.
  void deleteWithProfile(const CaptureInfo::Ptr &capture, const Profile::Ptr &profile) override;
};

}  // namespace vesk
