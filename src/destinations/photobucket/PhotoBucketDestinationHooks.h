#pragma once

#include <memory>

#include "sharing/ProfileClass.h"
#include "sharing/ProfileViewControllerProtocol.h"

namespace vesk {

// The Photobucket destination's hooks on its profile class
// (PhotoBucketProfile::staticProfileClass()).

// The setup pane of the button editor (offered when the user default "MoreSharing" is set).
std::unique_ptr<ProfileViewControllerProtocol> makePhotoBucketSetupPane();
// The success toast: the link to the media's page is ready.
SuccessToastTexts photoBucketSuccessToast();

}  // namespace vesk
