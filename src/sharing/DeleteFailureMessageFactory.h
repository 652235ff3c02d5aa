#pragma once

#include "sharing/ShareError.h"

namespace vesk {

// The delete failures every destination shares ("errorTitle" and "errorMessage" only). The share
// manager recognises a login cancelled during a delete by its kind, ShareError::Kind::LoginCancelled.
class DeleteFailureMessageFactory {
 public:
  static ShareError loginCancelledMessage();
  static ShareError fileNotFoundMessage();
  static ShareError unknownErrorMessage();
};

}  // namespace vesk
