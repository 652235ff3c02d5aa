/*
 * Gives the Twitter destination a new TwitterProfileViewController as its setup pane on each call,
 * and fixed texts for its success toast.
 */
#include "destinations/twitter/TwitterDestinationHooks.h"

#include "destinations/twitter/TwitterProfileViewController.h"

namespace vesk {

std::unique_ptr<ProfileViewControllerProtocol> makeTwitterSetupPane() {
  return std::make_unique<TwitterProfileViewController>();
}

SuccessToastTexts twitterSuccessToast() {
  return {.title = "Shared to Twitter",
          .linkDescription = "Your capture has been tweeted.",
          .linkText = "Check out your tweet"};
}

}  // namespace vesk
