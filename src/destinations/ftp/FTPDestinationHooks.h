#pragma once

#include <memory>

#include "sharing/ProfileClass.h"
#include "sharing/ProfileViewControllerProtocol.h"

namespace vesk {

// The FTP destination's hooks on its profile class (FTPProfile::staticProfileClass()).

// The setup pane of the button editor.
std::unique_ptr<ProfileViewControllerProtocol> makeFTPSetupPane();
// The success toast: the capture has been uploaded (the custom code is ready to be pasted).
SuccessToastTexts ftpSuccessToast();

}  // namespace vesk
