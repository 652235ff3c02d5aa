#pragma once

#include <QString>
#include <optional>

#include "net/RESTError.h"

namespace vesk {

// An error of the hosting facade as the user sees it: a title (localizedDescription) and an
// explanation (localizedRecoverySuggestion), with the service's or the transport's code.
struct HostoraOMaticError {
  // The upload's auth code was refused before anything was sent.
  static constexpr int kLoginFailedCode = -1;

  int code = 0;
  QString localizedDescription;
  QString localizedRecoverySuggestion;

  // The facade's texts for a code: no network, proxy login, old client, storage full, account
  // expired, unreadable file, refused sign-in; anything else the general error.
  static HostoraOMaticError errorForErrorCode(int code);
  // The service's error as it came: its code, its message as the description.
  static HostoraOMaticError errorFromHostoraErrorDictionary(const RESTError &error);
  // errorForErrorCode() of the error's code; no error gives the general error with code 0.
  static HostoraOMaticError tableErrorFor(const std::optional<RESTError> &error);
  static HostoraOMaticError loginFailed();

  bool operator==(const HostoraOMaticError &) const = default;
};

}  // namespace vesk
