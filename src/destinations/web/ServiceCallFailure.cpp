/*
 * Builds a call's failure from a REST response or its absence, and turns it into the sharing
 * core's error, merging a destination's own wording with what the transfer's end made of it.
 */
#include "destinations/web/ServiceCallFailure.h"

#include "net/HVNRESTResponse.h"
#include "sharing/TransferShareError.h"

namespace vesk {

using Outcome = HttpExchange::Outcome;

ServiceCallFailure ServiceCallFailure::of(const HVNRESTResponse *response) {
  if (response == nullptr) return {RESTError::requestFailed()};
  // A response that reports no error still yields a failure: code 0 with its exchange's end, so
  // how the transfer ended stays known to the caller.
  return {response->restError().value_or(RESTError{0, {}, response->transferEnd()})};
}

ServiceCallFailure ServiceCallFailure::unusableReply(const HVNRESTResponse *reply) {
  return {RESTError::serverRuntimeError(reply ? reply->transferEnd() : TransferEnd{})};
}

std::optional<ShareError> ServiceCallFailure::transferError(bool stopped) const {
  if (stopped) return shareErrorForTransfer({Outcome::Cancelled, transfer().httpStatus});
  return shareErrorForTransfer(transfer());
}

ShareError withTransferKind(const std::optional<ShareError> &transfer, ShareError words) {
  if (!transfer) return words;
  // For these two kinds, the destination's words are dropped in favour of the sharing core's whole
  // error.
  if (transfer->kind == ShareError::Kind::UploadCancelled ||
      transfer->kind == ShareError::Kind::Untrusted)
    return *transfer;
  words.kind = transfer->kind;
  words.httpStatus = transfer->httpStatus;
  return words;
}

}  // namespace vesk
