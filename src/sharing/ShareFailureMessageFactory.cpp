/*
 * Builds the ShareError values for failures that every destination can hit. Each one sets a kind,
 * a title and a message, and two set an errorType that the dictionary carries: 4 for a missing
 * network, 8 for a cancelled login. Some texts go through localizedString with a context name,
 * while others are fixed literals. Two builders rewrite an existing failure's texts and keep its
 * kind, reason, errorType and details, for a share whose upload may have reached the service. Two
 * more turn a platform error description into a ShareError and differ in what they return when
 * there is no error.
 */
#include "sharing/ShareFailureMessageFactory.h"

#include "core/Localization.h"

namespace vesk {

using Kind = ShareError::Kind;

ShareError ShareFailureMessageFactory::internetNotFoundMessage() {
  // Aggregate order is kind, reason, title, message, errorType, details; httpStatus keeps its
  // nullopt default in every builder here.
  return {Kind::NoNetwork,
          {},
          QStringLiteral("Network is unavailable"),
          QStringLiteral("There was a problem connecting to the Internet.  Your capture was not "
                         "uploaded but is in your History."),
          ShareError::kErrorTypeNoNetwork,
          {}};
}

ShareError ShareFailureMessageFactory::untrustedServerMessage() {
  return {Kind::Untrusted,
          {},
          localizedString("Secure Connection Failed", "Vesk"),
          localizedString("Vesk did not connect to the service: its certificate is not trusted (it "
                          "may be self-signed, or come from an authority this computer does not "
                          "know). Your capture is in your History.",
                          "Vesk"),
          std::nullopt,
          {}};
}

// Its texts are literals, not passed through localizedString, and it carries
// kErrorTypeLoginCancelled, so its dictionary holds errorType 8.
ShareError ShareFailureMessageFactory::loginCanceledMessage() {
  return {Kind::LoginCancelled,
          {},
          QStringLiteral("Login Cancelled"),
          QStringLiteral("Vesk saved the capture in your History."),
          ShareError::kErrorTypeLoginCancelled,
          {}};
}

ShareError ShareFailureMessageFactory::uploadCanceledMessage() {
  return {Kind::UploadCancelled,
          {},
          QStringLiteral("Upload Cancelled"),
          QStringLiteral("Your upload has been canceled.  Your capture is in your History."),
          std::nullopt,
          {}};
}

ShareError ShareFailureMessageFactory::unknownErrorMessage() {
  return {Kind::Unknown,
          {},
          localizedString("Error", "Notifications"),
          localizedString("An error occurred while sharing.  Your capture was not shared but is "
                          "in your History.",
                          "Vesk"),
          std::nullopt,
          {}};
}

ShareError ShareFailureMessageFactory::keychainFailureMessage() {
  return {Kind::Keychain,
          {},
          localizedString("Keychain Error", "Localizable"),
          localizedString("Vesk could not get required information from your Keychain.  Your "
                          "capture is in your History.",
                          "Localizable"),
          std::nullopt,
          {}};
}

// An empty buttonName picks the sentence with no button. Otherwise %1 appears twice and the single
// arg() fills both, so "Upload" gives "...its button "Upload"..." and "press "Upload" in the
// editor".
ShareError ShareFailureMessageFactory::noProfileMessage(const QString &buttonName) {
  const QString message =
      buttonName.isEmpty()
          ? localizedString(
                "This capture no longer holds the settings of its button. Open it "
                "from your History and share it with a button in the editor.",
                "Vesk")
          : localizedString(
                "This capture no longer holds the settings of its button \"%1\". "
                "Open it from your History and press \"%1\" in the editor to share "
                "it again.",
                "Vesk")
                .arg(buttonName);
  return {Kind::NoProfile, {},           localizedString("Capture Not Shared", "Vesk"),
          message,         std::nullopt, {}};
}

ShareError ShareFailureMessageFactory::unreadableCaptureMessage() {
  return {Kind::CaptureUnreadable,
          {},
          localizedString("Capture Not Shared", "Vesk"),
          localizedString("The capture's file is empty or cannot be read, so nothing was shared "
                          "or saved.",
                          "Vesk"),
          std::nullopt,
          {}};
}

// The copy keeps kind, reason, errorType, details and httpStatus.
ShareError ShareFailureMessageFactory::unconfirmedMessage(const ShareError &failure) {
  ShareError told = failure;
  // A cancel keeps its "Upload Cancelled" title and gets only a new message; any other kind has
  // both title and message replaced.
  if (failure.kind == Kind::UploadCancelled) {
    told.message = localizedString(
        "Your upload has been canceled, but Vesk could not confirm that the service did not keep "
        "it. Vesk will check again in a few minutes and remove any copy it finds. Your capture is "
        "in your History.",
        "Vesk");
  } else {
    told.title = localizedString("Upload Not Confirmed", "Vesk");
    told.message = localizedString(
        "Vesk could not confirm whether your capture was uploaded. Vesk will check again in a "
        "few minutes and remove any copy it finds. Your capture is in your History.",
        "Vesk");
  }
  return told;
}

ShareError ShareFailureMessageFactory::copyLeftOnlineMessage(const ShareError &failure) {
  // Unlike unconfirmedMessage, this never changes the title: a cancel keeps "Upload Cancelled",
  // any other failure keeps its own, and only the message is chosen by kind.
  ShareError told = failure;
  told.message =
      failure.kind == Kind::UploadCancelled
          ? localizedString("Your upload has been canceled, but a copy had already reached the "
                            "service and could not be removed. Vesk will try again in a few "
                            "minutes, and each time it starts, until the copy is removed. Your "
                            "capture is in your History.",
                            "Vesk")
          : localizedString("Your capture was not shared, but a copy reached the service and "
                            "could not be removed. Vesk will try again in a few minutes, and each "
                            "time it starts, until the copy is removed. Your capture is in your "
                            "History.",
                            "Vesk");
  return told;
}

// With a description, the kind is SystemError and the message is the platform's text as given; a
// null text leaves errorMessage out of the dictionary.
ShareError ShareFailureMessageFactory::errorDictionaryFromError(
    const std::optional<ErrorDescription> &error) {
  // No description falls back to the generic unknown-error failure, with its localised title and
  // message.
  if (!error) return unknownErrorMessage();
  return {Kind::SystemError,      {}, localizedString("Error", "Localizable"),
          error->localizedDescription, std::nullopt, {}};
}

// Maps the description to the title and the recovery suggestion to the message, with kind Alert
// and no errorType.
std::optional<ShareError> ShareFailureMessageFactory::errorDictionaryFromAlertError(
    const std::optional<ErrorDescription> &error) {
  // Without an error this returns no value at all, not a fallback failure as
  // errorDictionaryFromError does.
  if (!error) return std::nullopt;
  // Present even when empty: the alert shows both fields.
  return ShareError{Kind::Alert,
                    {},
                    error->localizedDescription.isNull() ? QStringLiteral("")
                                                         : error->localizedDescription,
                    error->localizedRecoverySuggestion.isNull()
                        ? QStringLiteral("")
                        : error->localizedRecoverySuggestion,
                    std::nullopt,
                    {}};
}

}  // namespace vesk
