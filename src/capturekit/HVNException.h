#pragma once

#include <exception>
#include <string>

namespace vesk {

// What setting up a recording throws when the capture graph cannot be built; the recording driver
// catches it and shows `what()`. Never thrown across a thread boundary.
class HVNException : public std::exception {
 public:
  explicit HVNException(std::string message) : mMessage(std::move(message)) {}
  const char *what() const noexcept override { return mMessage.c_str(); }

 protected:
  std::string mMessage;
};

}  // namespace vesk
