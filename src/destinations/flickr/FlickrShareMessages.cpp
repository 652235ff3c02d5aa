/*
 * Turns Flickr upload, authorisation and delete failures into ShareError values, each with a
 * reason key, a title and a message for the user. errorMessageForCode chooses the words from a
 * failure code. uploadFailed and deleteFailed pair those words with the kind that withTransferKind
 * takes from how the transfer ended. deleteFailed and flickrCancelAuthorization then set the kind
 * themselves for a photo the service lacks or an authorisation that was refused. Most texts are
 * looked up in the "Vesk" localization table; some titles are fixed strings.
 */
#include "destinations/flickr/FlickrShareMessages.h"

#include "core/Localization.h"
#include "destinations/flickr/FlickrRESTProxy.h"
#include "net/RESTError.h"

namespace vesk::FlickrShareMessages {

namespace {

// Every error built here is a destination error: the reason is a Latin-1 key, and the title and
// message pass through unchanged.
ShareError destination(const char *reason, const QString &title, const QString &message) {
  return ShareError::destination(QString::fromLatin1(reason), title, message);
}

// The text is looked up in the "Vesk" table.
QString vesk(const char *text) { return localizedString(text, "Vesk"); }

}  // namespace

ShareError errorMessageForCode(int code) {
  using namespace FlickrErrorCode;
  // Service codes and call-layer codes share this one switch, so the same value may not appear
  // under both; a duplicate case label would not compile.
  switch (code) {
    case kInvalidFileType:
      return destination("invalidFileType", vesk("Invalid file type."),
                         vesk("Unable to share your capture.  Your capture has been sent to your "
                              "History"));
    case kUploadLimitExceeded:
      return destination("uploadLimitExceeded", QStringLiteral("Upload Limit Exceeded"),
                         vesk("You have exceeded your upload limit on Flickr.  Your capture has "
                              "been sent to your History."));
    case kInsufficientPermissions:
      return destination("insufficientPermissions", QStringLiteral("Insufficient Permissions"),
                         vesk("You do not have the necessary permissions to upload to Flickr.  "
                              "Your capture has been sent to your History"));
    case kServiceUnavailable:
      return destination("flickrUnavailable", QStringLiteral("Flickr Unavailable"),
                         vesk("Flickr is currently unavailable.  Your capture has been sent to "
                              "your History"));
    case RESTError::kFileUnreadable:
      return destination("fileUnreadable", QStringLiteral("File cannot be opened"),
                         QStringLiteral("Unable to share your capture.  Local file cannot be "
                                        "opened."));
    case RESTError::kRequestFailed:
      return destination("requestFailed", vesk("Network is unavailable"),
                         vesk("Unable to share your capture.  Your capture has been sent to your "
                              "History"));
    case RESTError::kProxyAuthRequired:
      return destination("proxyAuthentication",
                         QStringLiteral("HTTP Proxy Requires Authentication"),
                         vesk("Your capture cannot be shared until you log in to your HTTP proxy. "
                              " Your capture has been sent to your History"));
    // Any code not listed gets the general "flickrError" words, including service codes added
    // later.
    default:
      return destination("flickrError", QStringLiteral("An error has occurred"),
                         vesk("Unable to share your capture.  Your capture has been sent to your "
                              "History"));
  }
}

ShareError uploadFailed(const ServiceCallFailure &failure, bool stopped) {
  // The kind comes from the transfer's end and the words from the code alone. A cancelled upload
  // (`stopped`) therefore keeps its cancel kind even though its message names the code.
  return withTransferKind(failure.transferError(stopped), errorMessageForCode(failure.error.code));
}

ShareError flickrCancelAuthorization() {
  ShareError error = destination(
      "flickrCancelAuthorization", vesk("Vesk could not upload your capture to Flickr."),
      vesk("Vesk could not upload your capture to Flickr. Make sure you are connected "
           "to the Internet and Vesk is authorized with your Flickr account. The "
           "capture is in your History."));
  // This kind is set after the words are built, so callers can tell a refused account apart from a
  // failed transfer.
  error.kind = ShareError::Kind::AuthenticationRefused;
  return error;
}

ShareError deleteFailed(const ServiceCallFailure &failure) {
  ShareError error = withTransferKind(
      failure.transferError(),
      destination("flickrDeleteFailed", QStringLiteral("Delete Failed"),
                  QStringLiteral("An error occured while attempting to delete")));
  // NotFound applies only when the service itself reported kPhotoNotFound. A call-layer code with
  // the same number keeps the transfer's kind.
  if (failure.isServiceError() && failure.error.code == FlickrErrorCode::kPhotoNotFound)
    error.kind = ShareError::Kind::NotFound;
  return error;
}

}  // namespace vesk::FlickrShareMessages
