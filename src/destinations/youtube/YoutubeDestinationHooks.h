#pragma once

#include <memory>

#include "sharing/LoginWindowLayout.h"
#include "sharing/ProfileClass.h"
#include "sharing/ProfileViewControllerProtocol.h"

namespace vesk {

// The YouTube destination's hooks on its profile class (YoutubeProfile::staticProfileClass()).

// The setup pane of the button editor.
std::unique_ptr<ProfileViewControllerProtocol> makeYoutubeSetupPane();
// The success toast: the link or the embed code is ready; the video needs a few minutes.
SuccessToastTexts youtubeSuccessToast();
// The sign-in window that asks for the account's password.
LoginWindowLayout youtubeLoginWindow();

}  // namespace vesk
