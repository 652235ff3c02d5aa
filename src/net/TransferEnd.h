#pragma once

#include "net/HttpExchange.h"

namespace vesk {

// How the last exchange of a call ended, as a failed call carries it from the HTTP client to the
// share that made it: what shareErrorForTransfer() maps to a ShareError kind, and what says whether
// the service may have acted on the request. Any thread.
struct TransferEnd {
  HttpExchange::Outcome outcome = HttpExchange::Outcome::Completed;
  long httpStatus = 0;         // of the reply, when one came
  // The whole request body reached the service (the REST calls count a request without one, a
  // GET, as delivered once a reply came).
  bool bodyDelivered = false;

  static TransferEnd of(const HttpExchange::Result &result) {
    return {result.outcome, result.httpStatus, result.bodyFullySent};
  }

  // The one rule for "the service may have done what the request asked" although the caller
  // cannot say so: the whole body reached the service, and no answer of the service's own said it
  // did not (`answerRead`: the caller read a refusal, an error or a not-found from the reply). No
  // whole reply, a reply the caller cannot read and a server error (5xx) all may hide a done
  // request; a proxy's refusal (407) forwarded nothing. The caller looks before it reports that
  // nothing happened.
  bool mayHaveActed(bool answerRead) const {
    if (!bodyDelivered) return false;
    if (outcome != HttpExchange::Outcome::Completed) return true;
    if (httpStatus == 407) return false;
    return httpStatus >= 500 || !answerRead;
  }

  bool operator==(const TransferEnd &) const = default;
};

}  // namespace vesk
