#pragma once

#include <QString>
#include <optional>

#include "sharing/ShareError.h"

namespace vesk {

// What a failed operation of the platform tells the user: a one-line description and, for errors
// shown in alerts, an explanation of what to do.
struct ErrorDescription {
  QString localizedDescription;
  QString localizedRecoverySuggestion;
};

// The share failures every destination shares. Destinations make their own with
// ShareError::destination() next to their handlers.
class ShareFailureMessageFactory {
 public:
  static ShareError internetNotFoundMessage();
  // The connection was refused for the service's certificate: the same words for every destination.
  static ShareError untrustedServerMessage();
  static ShareError loginCanceledMessage();
  static ShareError uploadCanceledMessage();
  static ShareError unknownErrorMessage();
  static ShareError keychainFailureMessage();
  // A capture whose record lacks its profile (or names a destination this program does not have):
  // names the button it was shared with, `buttonName` (may be empty).
  static ShareError noProfileMessage(const QString &buttonName);
  // A capture whose file is empty or cannot be read: nothing was handed to its destination.
  static ShareError unreadableCaptureMessage();
  // A share that ended with `failure` (a cancel too) after its upload may have reached the
  // service, where no copy could be found (yet) or the service could not be asked: the capture
  // may be online, and Vesk checks again. The kind and details stay `failure`'s.
  static ShareError unconfirmedMessage(const ShareError &failure);
  // A share that ended with `failure` (a cancel too) leaving a copy at the service that could not
  // be removed: it says so and when Vesk tries again. The kind and details stay `failure`'s.
  static ShareError copyLeftOnlineMessage(const ShareError &failure);
  // No error: unknownErrorMessage().
  static ShareError errorDictionaryFromError(const std::optional<ErrorDescription> &error);
  // No error: nothing.
  static std::optional<ShareError> errorDictionaryFromAlertError(
      const std::optional<ErrorDescription> &error);
};

}  // namespace vesk
