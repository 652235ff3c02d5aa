/*
 * Supplies the Facebook profile class's two hooks: a new FacebookProfileViewController as the
 * button editor's setup pane, and the fixed texts of the success toast.
 */
#include "destinations/facebook/FacebookDestinationHooks.h"

#include "destinations/facebook/FacebookProfileViewController.h"

namespace vesk {

std::unique_ptr<ProfileViewControllerProtocol> makeFacebookSetupPane() {
  return std::make_unique<FacebookProfileViewController>();
}

SuccessToastTexts facebookSuccessToast() {
  return {.title = "Shared to Facebook",
          .linkDescription = "Your status has been updated.",
          .linkText = "Check out your status"};
}

}  // namespace vesk
