#pragma once

#include <optional>

#include "net/HttpExchange.h"
#include "sharing/ShareError.h"

namespace vesk {

// The one map from the end of an HTTP exchange (HttpExchange::Outcome and the reply's status) to a
// ShareError kind, so that every web destination names the same failure the same way: the REST
// layer's users pass HVNRESTResponse::transferOutcome() and httpStatus(), YouTube and Evernote
// what their failures kept; a destination adds only its service's own named errors. Nothing for a
// whole reply with a status below 400; the destination reads such a reply itself.
//   no reply, a broken connection, a time-out                        -> ConnectionFailed
//   a certificate that did not verify (self-signed, unknown authority) -> Untrusted, in the one
//                                                                        message every destination
//                                                                        shows as it is
//   stopped by the user                                               -> UploadCancelled
//   401, 403, 407                                                     -> AuthenticationRefused
//   413, or a reply larger than a reply may be                        -> TooLarge
//   any other status from 400 up                                      -> ServerRefused
// Every error carries the HTTP status when there was one; the texts are the sharing core's general
// ones (a destination with words of its own replaces them).
std::optional<ShareError> shareErrorForTransfer(HttpExchange::Outcome outcome, long httpStatus);

}  // namespace vesk
