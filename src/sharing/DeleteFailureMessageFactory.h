#pragma once

#include <QVariantMap>

namespace vesk {

// Error dictionaries ("errorTitle", "errorMessage") for failed deletes at a destination.
// The share manager recognises a login cancelled during a delete by comparing a reported error
// with loginCancelledMessage(), so destinations report that case with exactly this dictionary.
class DeleteFailureMessageFactory {
 public:
  static QVariantMap loginCancelledMessage();
  static QVariantMap fileNotFoundMessage();
  static QVariantMap unknownErrorMessage();
};

}  // namespace vesk
