/*
 * Supplies the YouTube profile class with its setup-pane factory, its success-toast texts and its
 * login-window layout, which YoutubeProfile::staticProfileClass() places in its class record.
 */
#include "destinations/youtube/YoutubeDestinationHooks.h"

#include "destinations/youtube/YoutubeProfileViewController.h"

namespace vesk {

std::unique_ptr<ProfileViewControllerProtocol> makeYoutubeSetupPane() {
  return std::make_unique<YoutubeProfileViewController>();
}

SuccessToastTexts youtubeSuccessToast() {
  // The link and embed texts differ only in what is ready to paste; both warn that the video needs
  // a few minutes of processing.
  return {
      .title = nullptr,
      .linkDescription = "The link to your video is ready to be pasted. Allow YouTube a few "
                         "minutes to process the video.",
      .embedDescription = "The embed code to your video is ready to be pasted. Allow YouTube a "
                          "few minutes to process the video.",
      .linkText = "View your video",
  };
}

LoginWindowLayout youtubeLoginWindow() {
  return {
      .name = QStringLiteral("YouTubeLogin"),
      .title = "YouTube Login",
      .mainText = "Enter the password of your YouTube account.",
  };
}

}  // namespace vesk
