/*
 * Supplies the Photobucket profile class with its setup pane factory and its success toast, which
 * has only a link description and a link text.
 */
#include "destinations/photobucket/PhotoBucketDestinationHooks.h"

#include "destinations/photobucket/PhotoBucketProfileViewController.h"

namespace vesk {

std::unique_ptr<ProfileViewControllerProtocol> makePhotoBucketSetupPane() {
  return std::make_unique<PhotoBucketProfileViewController>();
}

SuccessToastTexts photoBucketSuccessToast() {
  return {
      .title = nullptr,
      .linkDescription = "Your capture has been sent and the link is ready to be pasted.",
      .embedDescription = nullptr,
      .linkText = "View your image",
  };
}

}  // namespace vesk
