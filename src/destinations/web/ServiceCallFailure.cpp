#include "destinations/web/ServiceCallFailure.h"

#include "net/HVNRESTResponse.h"
#include "sharing/TransferShareError.h"

namespace vesk {

using Outcome = HttpExchange::Outcome;

ServiceCallFailure ServiceCallFailure::of(const HVNRESTResponse *response) {
  if (response == nullptr) return {RESTError::requestFailed(), {Outcome::Failed, 0, false}};
  return {response->restError().value_or(RESTError{}), response->transferEnd()};
}

ServiceCallFailure ServiceCallFailure::unusableReply(const HVNRESTResponse *reply) {
  return {RESTError::serverRuntimeError(), reply ? reply->transferEnd() : TransferEnd{}};
}

ServiceCallFailure ServiceCallFailure::ofHostingCode(const RESTError &error) {
  if (error == RESTError::replyTooLarge()) return {error, {Outcome::TooLarge}};
  switch (error.code) {
    case RESTError::kRequestFailed:
      return {error, {Outcome::Failed}};
    case RESTError::kSSLFailed:
      return {error, {Outcome::SSLFailed}};
    case RESTError::kProxyAuthRequired:
      return {error, {Outcome::Completed, 407}};
    default:
      return {error, {}};
  }
}

bool ServiceCallFailure::isServiceError() const {
  return transfer.outcome == Outcome::Completed && transfer.httpStatus != 407 && error.code != 0 &&
         error.code != RESTError::kServerError;
}

std::optional<ShareError> ServiceCallFailure::transferError(bool stopped) const {
  if (stopped) return shareErrorForTransfer({Outcome::Cancelled, transfer.httpStatus});
  return shareErrorForTransfer(transfer);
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
