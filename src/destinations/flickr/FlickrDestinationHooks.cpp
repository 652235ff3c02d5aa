/*
 * Hands the Flickr profile class its button editor pane and the texts of the toast shown after a
 * successful share.
 */
#include "destinations/flickr/FlickrDestinationHooks.h"

#include "destinations/flickr/FlickrProfileViewController.h"

namespace vesk {

std::unique_ptr<ProfileViewControllerProtocol> makeFlickrSetupPane() {
  return std::make_unique<FlickrProfileViewController>();
}

SuccessToastTexts flickrSuccessToast() {
  // No title is given; the description shown depends on whether the clipboard holds the link or
  // the embed code.
  return {
      .title = nullptr,
      .linkDescription = "Your capture has been sent and the link is ready to be pasted.",
      .embedDescription = "Your capture has been sent and the embed code is ready to be pasted.",
      .linkText = "View your image",
  };
}

}  // namespace vesk
