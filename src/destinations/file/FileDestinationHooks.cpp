/*
 * Supplies the Save destination's setup pane, a new FileProfileViewController at each call, and
 * the fixed texts of its success toast.
 */
#include "destinations/file/FileDestinationHooks.h"

#include "destinations/file/FileProfileViewController.h"

namespace vesk {

std::unique_ptr<ProfileViewControllerProtocol> makeFileSetupPane() {
  return std::make_unique<FileProfileViewController>();
}

SuccessToastTexts fileSuccessToast() {
  // linkDescription is for file-path results, embedDescription for embed-code results.
  return {
      .title = "Capture Saved",
      .linkDescription = "Your capture has been saved and the file path is ready to be pasted.",
      .embedDescription = "Your capture has been saved and the custom code is ready to be pasted.",
      .linkText = "Open the file",
  };
}

}  // namespace vesk
