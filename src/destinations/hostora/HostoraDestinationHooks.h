#pragma once

#include <functional>
#include <memory>

#include "sharing/LoginWindowLayout.h"
#include "sharing/ProfileClass.h"
#include "sharing/ProfileViewControllerProtocol.h"

namespace vesk {

class UserDefaults;

// The hosting destination's hooks on its profile class (HostoraProfile::staticProfileClass()).

// The setup pane of the button editor.
std::unique_ptr<ProfileViewControllerProtocol> makeHostoraSetupPane();
// The first start: the introduction and the account window (HostoraFirstRun).
std::unique_ptr<FirstRunStep> makeHostoraFirstRun(std::function<void(bool goOn)> done);

// Start-up: the reachability check asks for the host of the service endpoint the settings name
// (another deployment of the service, or a test's), else for the public web site; the more ball
// gets the default account, the history menu the home page and the marketing strip the web site
// (DestinationOffers).
void installHostoraDestination(const UserDefaults &defaults);
// The sign-in window: e-mail address, the forgotten-password link, the create-account button and
// the create-folder box.
LoginWindowLayout hostoraLoginWindow();
// The success toast: the link or embed code is ready; the link opens the capture's page.
SuccessToastTexts hostoraSuccessToast();

}  // namespace vesk
