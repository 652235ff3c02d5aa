#pragma once

#include <QString>
#include <expected>
#include <functional>

#include "sharing/ShareError.h"

namespace vesk {

// The capture of a Twitter or Facebook share lives in the user's Hostora account (the compose
// sheet uploaded it); the tweet or wall post itself stays. Delete worker.
namespace HostedCopy {

// Removes the media set `mediaSetId` with the Hostora auth code `authCode()` reads from the
// keyring (asked only when there is a set). Done when there is no set (the upload never finished)
// or the service removed it; without a code, the keyring's failure, since success would leave the
// copy online while the history forgets it; a refusal in the delete's words, with the kind of the
// call's transfer. `service` names the destination in the log.
std::expected<void, ShareError> remove(const QString &mediaSetId,
                                       const std::function<QString()> &authCode,
                                       const char *service);

}  // namespace HostedCopy
}  // namespace vesk
