#pragma once

#include <QString>
#include <optional>

#include "net/RESTError.h"
#include "net/TransferEnd.h"

namespace vesk {

// An error of the hosting facade as the user sees it: a title (localizedDescription) and an
// explanation (localizedRecoverySuggestion), with the service's or the transport's code and how
// the failed call's exchange ended.
struct HostoraOMaticError {
  // The upload's auth code was refused before anything was sent.
  static constexpr int kLoginFailedCode = -1;

  int code = 0;
  QString localizedDescription;
  QString localizedRecoverySuggestion;
  // Completed with no status when no exchange failed (a reply without the value asked for).
  TransferEnd transfer = {};

  // The facade's texts for a code: no network, proxy login, old client, storage full, account
  // expired, unreadable file, refused sign-in; anything else the general error.
  static HostoraOMaticError errorForErrorCode(int code);
  // errorForErrorCode() of a failed call's code, with its exchange's end.
  static HostoraOMaticError errorFor(const RESTError &error);
  // The service's error as it came: its code, its message as the description, its end.
  static HostoraOMaticError errorFromHostoraErrorDictionary(const RESTError &error);
  // errorFor() the error; no error gives the general error with code 0.
  static HostoraOMaticError tableErrorFor(const std::optional<RESTError> &error);
  static HostoraOMaticError loginFailed();

  // Equal when they say the same, however their exchanges ended.
  bool operator==(const HostoraOMaticError &other) const {
    return code == other.code && localizedDescription == other.localizedDescription &&
           localizedRecoverySuggestion == other.localizedRecoverySuggestion;
  }
};

}  // namespace vesk
