#pragma once

#include <exception>
#include <string>

namespace vesk {

// What setting up a recording throws when the capture graph cannot be built; the recording driver
// catches it, logs `what()` and shows `message()` (no internal codes). Never thrown across a
// thread boundary.
class HVNException : public std::exception {
 public:
  explicit HVNException(std::string message) : mMessage(std::move(message)) {}
  const char *what() const noexcept override { return mMessage.c_str(); }
  // The text for the user: the message alone, without any code a subclass adds to `what()`.
  const std::string &message() const noexcept { return mMessage; }

 protected:
  std::string mMessage;
};

}  // namespace vesk
