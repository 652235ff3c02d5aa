#pragma once

#include <memory>

#include "sharing/LoginWindowLayout.h"
#include "sharing/ProfileClass.h"
#include "sharing/ProfileViewControllerProtocol.h"

namespace vesk {

// The Evernote destination's hooks on its profile class (EvernoteProfile::staticProfileClass()).

// The setup pane of the button editor.
std::unique_ptr<ProfileViewControllerProtocol> makeEvernoteSetupPane();
// The sign-in window YouTube's layout describes, in the notes service's words.
LoginWindowLayout evernoteLoginWindow();

}  // namespace vesk
