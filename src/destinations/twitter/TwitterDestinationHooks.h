#pragma once

#include <memory>

#include "sharing/ProfileClass.h"
#include "sharing/ProfileViewControllerProtocol.h"

namespace vesk {

// The Twitter destination's hooks on its profile class (TwitterProfile::staticProfileClass()).

// The setup pane of the button editor.
std::unique_ptr<ProfileViewControllerProtocol> makeTwitterSetupPane();
// The success toast: the tweet is posted; the link opens it.
SuccessToastTexts twitterSuccessToast();

}  // namespace vesk
