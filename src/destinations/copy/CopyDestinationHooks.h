#pragma once

#include <memory>

#include "sharing/ProfileClass.h"
#include "sharing/ProfileViewControllerProtocol.h"

namespace vesk {

// The Copy destination's hooks on its profile class (CopyProfile::staticProfileClass()).

// The setup pane of the button editor.
std::unique_ptr<ProfileViewControllerProtocol> makeCopySetupPane();
// The success toast: the capture is ready to be pasted.
SuccessToastTexts copySuccessToast();

}  // namespace vesk
