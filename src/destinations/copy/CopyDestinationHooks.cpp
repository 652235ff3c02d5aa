/*
 * Supplies the Copy destination's setup pane and the texts of its success toast.
 */
#include "destinations/copy/CopyDestinationHooks.h"

#include "destinations/copy/CopyProfileViewController.h"

namespace vesk {

std::unique_ptr<ProfileViewControllerProtocol> makeCopySetupPane() {
  return std::make_unique<CopyProfileViewController>();
}

SuccessToastTexts copySuccessToast() {
  return {.title = "Capture Copied", .linkDescription = "Your capture is ready to be pasted."};
}

}  // namespace vesk
