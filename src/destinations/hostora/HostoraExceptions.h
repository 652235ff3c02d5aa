#pragma once

#include <exception>

#include "hosting/RESTError.h"

namespace vesk {

// Raised inside the hosting share handler and caught by its share and delete, which turn each
// into the failure the user is shown; none leaves the handler.

// The service answered with an error (its code decides the message).
struct HostoraException : std::exception {
  explicit HostoraException(RESTError restError) : error(std::move(restError)) {}
  const char *what() const noexcept override { return "HostoraException"; }
  RESTError error;
};

// The upload stopped because the share was cancelled.
struct UserCanceledException : std::exception {
  const char *what() const noexcept override { return "UserCanceledException"; }
};

// The service's host cannot be reached: no network.
struct NetworkUnavailableException : std::exception {
  const char *what() const noexcept override { return "NetworkUnavailableException"; }
};

// The network is there but the service does not answer.
struct HostoraUnavailableException : std::exception {
  const char *what() const noexcept override { return "HostoraUnavailableException"; }
};

// The keyring could not be asked for the account's password.
struct KeychainUnavailableException : std::exception {
  const char *what() const noexcept override { return "KeychainUnavailableException"; }
};

}  // namespace vesk
