#pragma once

#include <QString>
#include <optional>

#include "net/RESTError.h"
#include "net/TransferEnd.h"

namespace vesk {

// An error of the hosting facade as the user sees it: a title (localizedDescription) and an
// explanation (localizedRecoverySuggestion), with the service's or the transport's code, which
// chooses the words, and how the failed call's exchange ended, which decides what the error means.
struct HostoraOMaticError {
  // The upload's auth code was refused before anything was sent.
  static constexpr int kLoginFailedCode = -1;

  int code = 0;
  QString localizedDescription;
  QString localizedRecoverySuggestion;
  // Completed with no status when no exchange failed (a reply without the value asked for).
  TransferEnd transfer = {};
  // The service answered that it is not alive: it is there but serves nobody.
  bool notAlive = false;

  // The service cannot be reached: nothing came from it (TransferEnd::noAnswer), or it said it is
  // not alive.
  bool unreachable() const { return notAlive || transfer.noAnswer(); }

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
  // `error` as a sign-in's call tells it: a code without words of its own is a failed log-in in
  // loginFailed()'s words, not the upload's general error; its code and end stay.
  static HostoraOMaticError signInError(HostoraOMaticError error);
  // The service answered that it is not alive: the words of a service that cannot be reached.
  static HostoraOMaticError serviceNotAlive();

  bool operator==(const HostoraOMaticError &) const = default;
};

}  // namespace vesk
