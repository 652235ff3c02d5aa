#include "sharing/ShareFailureMessageFactory.h"

#include <QCoreApplication>

namespace vesk {

namespace {
// String tables are translation contexts named after the design's tables.
QString localized(const char *table, const char *text) {
  return QCoreApplication::translate(table, text);
}
}  // namespace

QVariantMap ShareError::make(const QString &title, const QString &message,
                             std::optional<int> errorType) {
  QVariantMap error{{kTitle, title}, {kMessage, message}};
  if (errorType) error.insert(kType, *errorType);
  return error;
}

QVariantMap ShareFailureMessageFactory::internetNotFoundMessage() {
  return ShareError::make(
      QStringLiteral("Network is unavailable"),
      QStringLiteral("There was a problem connecting to the Internet.  Your capture was not "
                     "uploaded but is in your History."),
      kErrorTypeNoNetwork);
}

QVariantMap ShareFailureMessageFactory::loginCanceledMessage() {
  return ShareError::make(QStringLiteral("Login Cancelled"),
                          QStringLiteral("Vesk saved the capture in your History."),
                          kErrorTypeLoginCancelled);
}

QVariantMap ShareFailureMessageFactory::mediaGroupNotFoundMessage(const QString &folderName) {
  // The name is inserted, never used as a format.
  return ShareError::make(
      QStringLiteral("Hostora folder not found"),
      QStringLiteral("Vesk could not find your \"%1\" folder on Hostora. Your capture is in your "
                     "History.")
          .arg(folderName));
}

QVariantMap ShareFailureMessageFactory::uploadCanceledMessage() {
  return ShareError::make(
      QStringLiteral("Upload Cancelled"),
      QStringLiteral("Your upload has been canceled.  Your capture is in your History."));
}

QVariantMap ShareFailureMessageFactory::unknownErrorMessage() {
  return ShareError::make(
      localized("Notifications", "Error"),
      localized("Vesk",
                "An error occurred while sharing.  Your capture was not shared but is "
                "in your History."));
}

QVariantMap ShareFailureMessageFactory::keychainFailureMessage() {
  return ShareError::make(localized("Localizable", "Keychain Error"),
                          localized("Localizable",
                                    "Vesk could not get required information from your Keychain.  "
                                    "Your capture is in your History."));
}

QVariantMap ShareFailureMessageFactory::errorDictionaryFromError(
    const std::optional<ErrorDescription> &error) {
  if (!error) return unknownErrorMessage();
  return ShareError::make(localized("Localizable", "Error"), error->localizedDescription);
}

std::optional<QVariantMap> ShareFailureMessageFactory::errorDictionaryFromAlertError(
    const std::optional<ErrorDescription> &error) {
  if (!error) return std::nullopt;
  return ShareError::make(error->localizedDescription, error->localizedRecoverySuggestion);
}

}  // namespace vesk
