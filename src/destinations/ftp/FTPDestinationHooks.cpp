/*
 * Supplies the FTP profile class's two hooks: a factory for a fresh setup pane, owned by the
 * caller, and the fixed success-toast texts.
 */
#include "destinations/ftp/FTPDestinationHooks.h"

#include "destinations/ftp/FTPProfileViewController.h"

namespace vesk {

std::unique_ptr<ProfileViewControllerProtocol> makeFTPSetupPane() {
  return std::make_unique<FTPProfileViewController>();
}

SuccessToastTexts ftpSuccessToast() {
  return {
      .title = "Uploaded to FTP Server",
      .linkDescription = "Your capture has been uploaded.",
      .embedDescription =
          "Your capture has been uploaded and the custom code is ready to be pasted.",
  };
}

}  // namespace vesk
