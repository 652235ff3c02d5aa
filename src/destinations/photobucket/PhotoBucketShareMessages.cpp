/*
 * Builds the Photobucket destination's user-facing errors. Each call returns a new ShareError made
 * by ShareError::destination from an identifier, a title and a message, and only the sign-in
 * failure also sets a kind.
 */
#include "destinations/photobucket/PhotoBucketShareMessages.h"

#include "core/Localization.h"

namespace vesk::PhotoBucketShareMessages {

ShareError photobucketCancelAuthorization() {
  ShareError error = ShareError::destination(
      QStringLiteral("photobucketCancelAuthorization"),
      localizedString("Vesk could not upload your capture to photobucket.", "Vesk"),
      localizedString("Vesk could not upload your capture to photobucket. Make sure you are "
                      "connected to the Internet and Vesk is authorized with your photobucket "
                      "account. The capture is in your History.",
                      "Vesk"));
  // The kind marks this failure as a refused sign-in; the other three builders keep whatever kind
  // ShareError::destination gives.
  error.kind = ShareError::Kind::AuthenticationRefused;
  return error;
}

ShareError albumCreationFailed() {
  // Unlike the other builders, the title and message here are plain QStringLiteral text and are
  // not passed through localizedString, so they reach every user in these words.
  return ShareError::destination(
      QStringLiteral("albumCreationFailed"), QStringLiteral("Album Creation Failed"),
      QStringLiteral("The album specific could not be found or created"));
}

ShareError serviceTimeUnread() {
  return ShareError::destination(
      QStringLiteral("photobucketTimeUnread"),
      localizedString("Photobucket Did Not Answer", "Vesk"),
      localizedString("Vesk could not read Photobucket's clock, which every upload must carry, so "
                      "your capture was not sent. The capture is in your History.",
                      "Vesk"));
}

ShareError photobucketAuthDeleteFailedMessage() {
  return ShareError::destination(
      QStringLiteral("photobucketDeleteFailed"),
      localizedString("Photobucket delete failed", "Vesk"),
      localizedString("Vesk isn't sure what happened, but your capture wasn't deleted from "
                      "Photobucket.",
                      "Vesk"));
}

}  // namespace vesk::PhotoBucketShareMessages
