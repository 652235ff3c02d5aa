/*
 * Supplies the Evernote destination's setup pane and the layout of its sign-in window.
 */
#include "destinations/evernote/EvernoteDestinationHooks.h"

#include "destinations/evernote/EvernoteProfileViewController.h"

namespace vesk {

std::unique_ptr<ProfileViewControllerProtocol> makeEvernoteSetupPane() {
  return std::make_unique<EvernoteProfileViewController>();
}

// Fields not named in the designated initializer keep their defaults.
LoginWindowLayout evernoteLoginWindow() {
  return {
      .name = QStringLiteral("YouTubeLogin"),
      .title = "Evernote Login",
      .mainText = "Enter the password of your Evernote account.",
  };
}

}  // namespace vesk
