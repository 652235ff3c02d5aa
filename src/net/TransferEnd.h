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

  // A proxy between the program and the service wanted a login the program could not give: it
  // forwarded nothing, and no sign-in with the service gets past it.
  bool proxyRefused() const {
    return outcome == HttpExchange::Outcome::Completed && httpStatus == 407;
  }
  // Nothing came from the service: no connection, no reply or one cut short, a time-out, a stop
  // before the reply, or a certificate that did not verify (someone else answered). A reply of any
  // kind, one that cannot be read or is too large too, came from it.
  bool noAnswer() const {
    using HttpExchange::Outcome;
    return outcome == Outcome::Failed || outcome == Outcome::TimedOut ||
           outcome == Outcome::SSLFailed || outcome == Outcome::Cancelled;
  }

  // The one rule for "the service may have done what the request asked" although the caller
  // cannot say so: the whole body reached the service, and no answer of the service's own said it
  // did not (`answerRead`: the caller read a refusal, an error or a not-found from the reply). No
  // whole reply, a reply the caller cannot read and a server error (5xx) all may hide a done
  // request; a proxy's refusal forwarded nothing. The caller looks before it reports that nothing
  // happened.
  bool mayHaveActed(bool answerRead) const {
    if (!bodyDelivered) return false;
    if (outcome != HttpExchange::Outcome::Completed) return true;
    if (proxyRefused()) return false;
    return httpStatus >= 500 || !answerRead;
  }

  bool operator==(const TransferEnd &) const = default;
};

}  // namespace vesk
