#pragma once

#include <optional>

#include "net/RESTError.h"
#include "net/TransferEnd.h"
#include "sharing/ShareError.h"

namespace vesk {

class HVNRESTResponse;

// How one call of a web destination's client failed: the call layer's error, which is the
// service's own code and message or a code of the call layer's own for a transfer that ended
// early (no usable reply, TLS, a proxy login, a reply too large), with how the call's last
// exchange ended, as the HTTP client reported it. The typed error of the clients built on the
// REST call layer (Flickr, Photobucket, Facebook). Any thread.
struct ServiceCallFailure {
  RESTError error;

  const TransferEnd &transfer() const { return error.transfer; }

  // What a response reports (its error and its exchange's end); a call that made no request
  // (null) failed as a request that got no reply.
  static ServiceCallFailure of(const HVNRESTResponse *response);
  // A reply the call layer accepted but the client could not use (an element missing); null: the
  // client has no reply of its own to blame (a later step of a call that went well).
  static ServiceCallFailure unusableReply(const HVNRESTResponse *reply = nullptr);

  // The service answered with an error of its own (RESTError::isServiceError).
  bool isServiceError() const { return error.isServiceError(); }
  // TransferEnd's one rule, with the service's own error as the answer read.
  bool mayHaveActed() const { return error.mayHaveActed(); }
  // What shareErrorForTransfer makes of the call's end; a call the user `stopped` ended
  // Cancelled, whatever the call layer made of it.
  std::optional<ShareError> transferError(bool stopped = false) const;

  bool operator==(const ServiceCallFailure &) const = default;
};

// A destination's failure in its own words (`words`, chosen by the service's or call layer's code)
// with what shareErrorForTransfer made of the transfer: its kind and HTTP status when the transfer
// failed, its whole error for a cancel and for an untrusted certificate, whose words are the
// sharing core's. `transfer` empty (a whole reply below 400): `words` as they are.
ShareError withTransferKind(const std::optional<ShareError> &transfer, ShareError words);

}  // namespace vesk
