#pragma once

#include <memory>

#include "sharing/ProfileClass.h"
#include "sharing/ProfileViewControllerProtocol.h"

namespace vesk {

// The Save destination's hooks on its profile class (FileProfile::staticProfileClass()).

// The setup pane of the button editor.
std::unique_ptr<ProfileViewControllerProtocol> makeFileSetupPane();
// The success toast: the file path (or the custom code) is ready to be pasted; the link opens the file.
SuccessToastTexts fileSuccessToast();

}  // namespace vesk
