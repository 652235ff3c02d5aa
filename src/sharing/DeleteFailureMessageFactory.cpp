#include "sharing/DeleteFailureMessageFactory.h"

#include <QCoreApplication>

#include "sharing/ShareFailureMessageFactory.h"

namespace vesk {

QVariantMap DeleteFailureMessageFactory::loginCancelledMessage() {
  return ShareError::make(QStringLiteral("Login Cancelled"),
                          QStringLiteral("You need to log in if you want to delete."));
}

QVariantMap DeleteFailureMessageFactory::fileNotFoundMessage() {
  return ShareError::make(
      QCoreApplication::translate("Vesk", "File to delete is missing"),
      QCoreApplication::translate(
          "Vesk", "The capture could not be deleted, because it could not be found."));
}

QVariantMap DeleteFailureMessageFactory::unknownErrorMessage() {
  return ShareError::make(
      QCoreApplication::translate("Vesk", "Error"),
      QCoreApplication::translate("Vesk",
                                  "Vesk isn't sure what happened, but your capture "
                                  "wasn't deleted from your History or the Web."));
}

}  // namespace vesk
