#pragma once

#include <optional>

#include "net/HttpExchange.h"
#include "sharing/ShareError.h"

namespace vesk {

// What a web destination's share reports for one HTTP exchange, so that every destination on the
// network library names the same failure the same way. Nothing for a whole reply with a status
// below 400; the destination reads such a reply itself.
//   no reply, a broken connection, TLS that did not verify, a time-out -> ConnectionFailed
//   stopped by the user                                               -> UploadCancelled
//   401, 403, 407                                                     -> AuthenticationRefused
//   413, or a reply larger than a reply may be                        -> TooLarge
//   any other status from 400 up                                      -> ServerRefused
// Every error carries the HTTP status when there was one; the texts are the sharing core's general
// ones (a destination with words of its own replaces them).
std::optional<ShareError> shareErrorForTransfer(HttpExchange::Outcome outcome, long httpStatus);

}  // namespace vesk
