#include "destinations/web/ServiceCallFailure.h"

#include "net/HVNRESTResponse.h"

namespace vesk {

ServiceCallFailure ServiceCallFailure::of(const HVNRESTResponse *response) {
  if (response == nullptr) return {RESTError::requestFailed(), 0, false};
  return {response->restError().value_or(RESTError{}), response->httpStatus(),
          response->bodyDelivered()};
}

ServiceCallFailure ServiceCallFailure::unusableReply(long httpStatus) {
  return {RESTError::serverRuntimeError(), httpStatus, false};
}

bool ServiceCallFailure::isServiceError() const {
  switch (error.code) {
    case 0:
    case RESTError::kRequestFailed:
    case RESTError::kServerError:
    case RESTError::kProxyAuthRequired:
    case RESTError::kSSLFailed:
      return false;
    default:
      return true;
  }
}

TransferEnd transferEndOf(const ServiceCallFailure &failure, bool stopped) {
  using enum HttpExchange::Outcome;
  if (stopped) return {Cancelled, failure.httpStatus};
  if (failure.error == RESTError::replyTooLarge()) return {TooLarge, failure.httpStatus};
  switch (failure.error.code) {
    case RESTError::kRequestFailed:
      return {Failed, failure.httpStatus};
    case RESTError::kSSLFailed:
      return {SSLFailed, failure.httpStatus};
    case RESTError::kProxyAuthRequired:
      return {Completed, 407};
    default:
      // A whole reply: the service's own error, or one the client could not read.
      return {Completed, failure.httpStatus};
  }
}

ShareError withTransferKind(const std::optional<ShareError> &transfer, ShareError words) {
  if (!transfer) return words;
  if (transfer->kind == ShareError::Kind::UploadCancelled ||
      transfer->kind == ShareError::Kind::Untrusted)
    return *transfer;
  words.kind = transfer->kind;
  words.httpStatus = transfer->httpStatus;
  return words;
}

}  // namespace vesk
