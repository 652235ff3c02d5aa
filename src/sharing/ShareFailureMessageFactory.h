#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

namespace vesk {

// What a failed operation of the platform tells the user: a one-line description and, for errors
// shown in alerts, an explanation of what to do.
struct ErrorDescription {
  QString localizedDescription;
  QString localizedRecoverySuggestion;
};

// Share-error dictionaries ("errorTitle", "errorMessage", optional integer "errorType") for the
// failures every destination shares. Destinations add their own next to their handlers.
class ShareFailureMessageFactory {
 public:
  static constexpr int kErrorTypeNoNetwork = 4;
  static constexpr int kErrorTypeLoginCancelled = 8;  // shown as an alert instead of a toast

  static QVariantMap internetNotFoundMessage();
  static QVariantMap loginCanceledMessage();
  static QVariantMap mediaGroupNotFoundMessage(const QString &folderName);
  static QVariantMap uploadCanceledMessage();
  static QVariantMap unknownErrorMessage();
  static QVariantMap keychainFailureMessage();
  // No error: unknownErrorMessage().
  static QVariantMap errorDictionaryFromError(const std::optional<ErrorDescription> &error);
  // No error: nothing.
  static std::optional<QVariantMap> errorDictionaryFromAlertError(
      const std::optional<ErrorDescription> &error);
};

// Builds one share-error dictionary; the keys every reader of these dictionaries uses.
namespace ShareError {
inline const QString kTitle = QStringLiteral("errorTitle");
inline const QString kMessage = QStringLiteral("errorMessage");
inline const QString kType = QStringLiteral("errorType");

QVariantMap make(const QString &title, const QString &message,
                 std::optional<int> errorType = std::nullopt);
}  // namespace ShareError

}  // namespace vesk
