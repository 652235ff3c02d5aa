/*
 * Maps the end of an HTTP exchange to a ShareError. Transport outcomes are decided first, and only
 * a Completed exchange falls through to the reply's status code.
 */
#include "sharing/TransferShareError.h"

#include "sharing/ShareFailureMessageFactory.h"

namespace vesk {

namespace {

using Outcome = HttpExchange::Outcome;
using Kind = ShareError::Kind;

ShareError withKind(ShareError error, Kind kind, long httpStatus) {
  error.kind = kind;
  // A status of 0 or less means no reply status came back, so the error keeps whatever status the
  // factory gave it.
  if (httpStatus > 0) error.httpStatus = int(httpStatus);
  return error;
}

}  // namespace

std::optional<ShareError> shareErrorForTransfer(const TransferEnd &end) {
  const long httpStatus = end.httpStatus;
  switch (end.outcome) {
    case Outcome::Cancelled:
      // The cancel message is returned as the factory built it, without a kind or status set here.
      return ShareFailureMessageFactory::uploadCanceledMessage();
    case Outcome::SSLFailed:
      return withKind(ShareFailureMessageFactory::untrustedServerMessage(), Kind::Untrusted,
                      httpStatus);
    case Outcome::Failed:
    case Outcome::TimedOut:
      return withKind(ShareFailureMessageFactory::internetNotFoundMessage(), Kind::ConnectionFailed,
                      httpStatus);
    case Outcome::TooLarge:
      return withKind(ShareFailureMessageFactory::unknownErrorMessage(), Kind::TooLarge,
                      httpStatus);
    case Outcome::Completed:
      break;
  }
  // A completed reply below 400 is not an error. Example: 404 goes to the default branch, so the
  // result is ServerRefused with httpStatus 404.
  if (httpStatus < 400) return std::nullopt;
  const ShareError general = ShareFailureMessageFactory::unknownErrorMessage();
  switch (httpStatus) {
    case 401:
    case 403:
    case 407:
      return withKind(general, Kind::AuthenticationRefused, httpStatus);
    case 413:
      return withKind(general, Kind::TooLarge, httpStatus);
    default:
      return withKind(general, Kind::ServerRefused, httpStatus);
  }
}

}  // namespace vesk
