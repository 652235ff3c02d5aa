#pragma once

#include <memory>

#include "sharing/ProfileClass.h"
#include "sharing/ProfileViewControllerProtocol.h"

namespace vesk {

// The Facebook destination's hooks on its profile class (FacebookProfile::staticProfileClass()).

// The setup pane of the button editor.
std::unique_ptr<ProfileViewControllerProtocol> makeFacebookSetupPane();
// The success toast: the status is updated; the link opens the post.
SuccessToastTexts facebookSuccessToast();

}  // namespace vesk
