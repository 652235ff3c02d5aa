/*
 * Builds the ShareError values the hosting destination shows when a share or a delete fails, each
 * call making a fresh value with no shared state. generateErrorDictionary turns a code into a
 * title and message. serviceCallFailed and deleteCallFailed pair those words with the kind that
 * shareErrorForTransfer derives from how the call's transfer ended. The helpers in the anonymous
 * namespace wrap a reason tag around destination-specific rows and supply the general share
 * failure that unlisted codes fall back to.
 */
#include "destinations/hostora/HostoraShareMessages.h"

#include "core/Localization.h"
#include "destinations/web/ServiceCallFailure.h"
#include "hosting/HostoraErrorCode.h"
#include "sharing/ShareFailureMessageFactory.h"
#include "sharing/TransferShareError.h"

namespace vesk::HostoraShareMessages {

namespace {

// Reasons are plain ASCII tags such as "oldClient", so converting them from Latin-1 keeps them
// exactly as written.
ShareError destination(const char *reason, const QString &title, const QString &message) {
  return ShareError::destination(QString::fromLatin1(reason), title, message);
}

// The general failure of a share, with the kind of the sharing core's unknown error.
ShareError generalShareError() {
  // Starts from the core's unknown-error value so its kind and other fields stay, and only the
  // title and message are replaced.
  ShareError error = ShareFailureMessageFactory::unknownErrorMessage();
  error.title = localizedString("Error", "Notifications");
  error.message = localizedString(
      "An error occurred while sharing.  Your capture was not shared but is in your History.",
      "Vesk");
  return error;
}

// `words` with the kind shareErrorForTransfer gives the end of the call's exchange.
ShareError withKindOfCall(const RESTError &error, ShareError words) {
  // The words keep their title and message; only the kind is taken from the end of the transfer.
  return withTransferKind(shareErrorForTransfer(error.transfer), std::move(words));
}

}  // namespace

ShareError generateErrorDictionary(int code) {
  using namespace HostoraErrorCode;
  // Transport codes from RESTError and service codes from HostoraErrorCode are matched in one
  // switch, so any code not listed here, from either set, gives the general share failure.
  switch (code) {
    case RESTError::kRequestFailed: {
      // This row is built directly rather than through destination(), so apart from the title and
      // message it keeps the fields of a default-constructed ShareError.
      ShareError error;
      error.title = QStringLiteral("Network is unavailable");
      error.message = QStringLiteral("Unable to connect to Hostora.  The capture is in your History.");
      return error;
    }
    case RESTError::kProxyAuthRequired:
      return destination("proxyAuthentication", QStringLiteral("HTTP Proxy Requires Authentication"),
                         localizedString("Your capture cannot be shared until you log in to your "
                                         "HTTP proxy.  Your capture has been sent to your History",
                                         "Vesk"));
    case kOldClient:
      return destination("oldClient", QStringLiteral("Unable to communication with Hostora"),
                         QStringLiteral("This version of Vesk is unable to communicate with "
                                        "Hostora.  Your capture is in your History."));
    case kStorageLimitReached:
      return destination("storageLimit", QStringLiteral(""),
                         localizedString("You have reached your storage limit on Hostora, try "
                                         "deleting some stuff to free up space.  Your capture has "
                                         "been sent to your History.",
                                         "Vesk"));
    case kAccountExpired:
      return destination("accountExpired", QStringLiteral("Account Expired"),
                         localizedString("Your Hostora account has expired.  Your capture has "
                                         "been sent to your History.",
                                         "Vesk"));
    case RESTError::kFileUnreadable:
      return destination("fileUnreadable", QStringLiteral("File cannot be opened"),
                         QStringLiteral("Unable to share your capture.  Local file cannot be "
                                        "opened."));
    default:
      return generalShareError();
  }
}

// For example, a call that failed with kAccountExpired gets the "Account Expired" words from the
// table, and its kind from how its transfer ended.
ShareError serviceCallFailed(const RESTError &error) {
  return withKindOfCall(error, generateErrorDictionary(error.code));
}

ShareError hostoraUnavailableMessage() {
  ShareError error;
  // Unlike the kRequestFailed row of the table, this one sets its kind, reason and errorType
  // explicitly.
  error.kind = ShareError::Kind::NoNetwork;
  error.reason = QStringLiteral("hostoraUnavailable");
  error.title = QStringLiteral("Network is Unavailable");
  error.message = QStringLiteral(
      "Vesk is unable to connect to Hostora. Your capture was not uploaded but is in your "
      "History.");
  error.errorType = ShareError::kErrorTypeNoNetwork;
  return error;
}

ShareError noLinkMessage() {
  // Same words and kind as the general share failure; the added detail marks the result type as
  // "error".
  ShareError error = generalShareError();
  error.details.insert(QStringLiteral("resultType"), QStringLiteral("error"));
  return error;
}

ShareError mediaGroupNotFoundMessage(const QString &folderName) {
  // The name is inserted, never used as a format.
  return destination("folderNotFound", QStringLiteral("Hostora folder not found"),
                     QStringLiteral("Vesk could not find your \"%1\" folder on Hostora. Your "
                                    "capture is in your History.")
                         .arg(folderName));
}

ShareError hostoraAccountExpiredDeleteFailedMessage() {
  return destination("accountExpired", localizedString("Hostora account has expired", "Vesk"),
                     localizedString("Your Hostora account has expired.  Your capture was not "
                                     "deleted, but the link doesn't work anymore.",
                                     "Vesk"));
}

ShareError hostoraProxyRequiredDeleteFailedMessage() {
  return destination("proxyAuthentication",
                     localizedString("HTTP proxy requires authentication", "Vesk"),
                     localizedString("Your HTTP proxy requires authentication.  Your capture was "
                                     "not deleted.",
                                     "Vesk"));
}

ShareError deleteFailedMessage() {
  return destination("deleteFailed", localizedString("Error", "Notifications"),
                     localizedString("An error occurred while deleting", "Vesk"));
}

ShareError deleteCallFailed(const RESTError &error) {
  // Only two codes get delete-specific words; any other, kStorageLimitReached for example, gives
  // the general delete failure rather than the share table's row for that code.
  switch (error.code) {
    case HostoraErrorCode::kAccountExpired:
      return withKindOfCall(error, hostoraAccountExpiredDeleteFailedMessage());
    case RESTError::kProxyAuthRequired:
      return withKindOfCall(error, hostoraProxyRequiredDeleteFailedMessage());
    default:
      return withKindOfCall(error, deleteFailedMessage());
  }
}

// Wrapped as an HTML comment, so it shows nothing where it is pasted into a page while the note
// stays readable in the source.
QString noEmbedCodeNote() {
  return QStringLiteral(
      "<!--NOTE: Hostora does not return embed code to content in Password protected or "
      "Authenticated folders. To use embed code, please change the folder privacy level to Hidden "
      "or Public. -->");
}

}  // namespace vesk::HostoraShareMessages
