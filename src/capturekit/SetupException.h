#pragma once

#include "capturekit/HVNException.h"

#include <cstdint>

namespace vesk {

// A set-up failure of the capture framework itself (a device, an encoder, a file), with the code
// the failing call returned. `what()` is "<message>, errCode = <code>".
class SetupException : public HVNException {
 public:
  SetupException(std::string message, std::int32_t code)
      : HVNException(std::move(message)), mCode(code),
        mDescription(mMessage + ", errCode = " + std::to_string(code)) {}

  const char *what() const noexcept override { return mDescription.c_str(); }
  std::int32_t code() const { return mCode; }

 private:
  std::int32_t mCode = 0;
  std::string mDescription;
};

}  // namespace vesk
