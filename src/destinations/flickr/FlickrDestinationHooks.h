#pragma once

#include <memory>

#include "sharing/ProfileClass.h"
#include "sharing/ProfileViewControllerProtocol.h"

namespace vesk {

class ProfileViewControllerProtocol;

// The Flickr destination's hooks on its profile class (FlickrProfile::staticProfileClass()).

// The setup pane of the button editor.
std::unique_ptr<ProfileViewControllerProtocol> makeFlickrSetupPane();
// The success toast: the link or the embed code is ready; the link opens the photo's page.
SuccessToastTexts flickrSuccessToast();

}  // namespace vesk
