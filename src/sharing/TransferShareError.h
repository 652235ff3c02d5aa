#pragma once

#include <optional>

#include "net/TransferEnd.h"
#include "sharing/ShareError.h"

namespace vesk {

// The one map from the end of an HTTP exchange (its Outcome and the reply's status) to a ShareError
// kind, so that every web destination names the same failure the same way and decides on the kind
// (sign in again on AuthenticationRefused): the REST layer's clients pass the TransferEnd their
// ServiceCallFailure carries, YouTube and Evernote the one their failures kept; a destination adds
// only its service's own named errors (NotFound for its own "no such item": a 404 of a REST
// endpoint names no item). Nothing for a whole reply with a status below 400; the destination
// reads such a reply itself.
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
std::optional<ShareError> shareErrorForTransfer(const TransferEnd &end);

}  // namespace vesk
