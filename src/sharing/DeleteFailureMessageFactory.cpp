/*
 * Builds the three fixed ShareError values used when deleting a capture fails, each giving only a
 * kind, a title and a message and leaving the remaining fields empty.
 */
#include "sharing/DeleteFailureMessageFactory.h"

#include "core/Localization.h"

namespace vesk {

using Kind = ShareError::Kind;

// Unlike the other two, its texts do not pass through localizedString, so they show as written in
// every language.
ShareError DeleteFailureMessageFactory::loginCancelledMessage() {
  return {Kind::LoginCancelled,
          {},
          QStringLiteral("Login Cancelled"),
          QStringLiteral("You need to log in if you want to delete."),
          std::nullopt,
          {}};
}

ShareError DeleteFailureMessageFactory::fileNotFoundMessage() {
  return {Kind::NotFound,
          {},
          localizedString("File to delete is missing", "Vesk"),
          localizedString("The capture could not be deleted, because it could not be found.",
                          "Vesk"),
          std::nullopt,
          {}};
}

ShareError DeleteFailureMessageFactory::unknownErrorMessage() {
  return {Kind::Unknown,
          {},
          localizedString("Error", "Vesk"),
          localizedString("Vesk isn't sure what happened, but your capture wasn't deleted from "
                          "your History or the Web.",
                          "Vesk"),
          std::nullopt,
          {}};
}

}  // namespace vesk
