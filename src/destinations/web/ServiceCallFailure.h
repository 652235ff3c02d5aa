#pragma once

#include <optional>

#include "net/HttpExchange.h"
#include "net/RESTError.h"
#include "sharing/ShareError.h"

namespace vesk {

class HVNRESTResponse;

// How one call of a web destination's client failed: the call layer's error, which is the
// service's own code and message or a code of the call layer's own for a transfer that ended
// early (no usable reply, TLS, a proxy login, a reply too large), and the HTTP status of the reply
// when one came. The typed error of the clients built on the REST call layer (Flickr, Photobucket,
// Facebook, the hosting service). Any thread.
struct ServiceCallFailure {
  RESTError error;
  long httpStatus = 0;
  // The whole request body reached the service.
  bool bodyDelivered = false;

  // What a response reports (its error and status); a call that made no request (null) failed as a
  // request that got no reply.
  static ServiceCallFailure of(const HVNRESTResponse *response);
  // A reply the call layer accepted but the client could not use (an element missing).
  static ServiceCallFailure unusableReply(long httpStatus = 0);

  // The service answered with an error of its own, its code in a reply that could be read: not a
  // transfer that ended early, nor a reply that could not be used.
  bool isServiceError() const;
  // The service may have done what the call asked although no usable answer came: the body
  // reached it and no error of its own said it refused.
  bool mayHaveActed() const { return bodyDelivered && !isServiceError(); }

  bool operator==(const ServiceCallFailure &) const = default;
};

// How the transfer of a failed call ended, as the transport reports it; the call layer folds
// that into its own codes, and this unfolds them again for shareErrorForTransfer. A transfer that
// `stopped` at the user's cancel ended Cancelled whatever the call layer made of it.
struct TransferEnd {
  HttpExchange::Outcome outcome = HttpExchange::Outcome::Completed;
  long httpStatus = 0;
};
TransferEnd transferEndOf(const ServiceCallFailure &failure, bool stopped = false);

// A destination's failure in its own words (`words`, chosen by the service's or call layer's code)
// with what shareErrorForTransfer made of the transfer: its kind and HTTP status when the transfer
// failed, its whole error for a cancel and for an untrusted certificate, whose words are the
// sharing core's. `transfer` empty (a
// whole reply below 400): `words` as they are.
ShareError withTransferKind(const std::optional<ShareError> &transfer, ShareError words);

}  // namespace vesk
