#pragma once

#include <QString>
#include <QStringList>
#include <expected>
#include <functional>

#include "core/CaptureInfo.h"
#include "sharing/Profile.h"
#include "sharing/ShareError.h"

namespace vesk {

// The capture of a Twitter or Facebook share lives in the user's Hostora account (the compose
// sheet uploaded it); the tweet or wall post itself stays. Share thread, delete worker, and the
// sheet's own worker.
namespace HostedCopy {

// The keys the sheet's upload writes into the capture's destination information.
QStringList uploadInfoKeys();

// Removes the media set `mediaSetId` with the Hostora auth code `authCode()` reads from the
// keyring (asked only when there is a set). Done when there is no set (the upload never finished)
// or the service removed it or knows no such set; without a code, the keyring's failure, since
// success would leave the copy online while the history forgets it; a refusal in the delete's
// words, with the kind of the call's transfer. `service` names the destination in the log.
std::expected<void, ShareError> remove(const QString &mediaSetId,
                                       const std::function<QString()> &authCode,
                                       const char *service);

// After a share that did not complete: removes the copy the sheet uploaded, so that none stays
// online while the history shows the capture as not shared, and then drops `keys` from the
// capture's destination information. A copy that cannot be removed stays in the record, where a
// history delete finds it (the profile's holdsCopyOnline()).
void removeAfterFailedShare(CaptureInfo &capture, const QStringList &keys,
                            const std::function<QString()> &authCode, const char *service);

// True when the capture's record names a hosted copy.
bool isRecordedIn(const CaptureInfo &capture);

// A share of a capture whose record names no hosted copy (shared again from the history after
// its copy was removed): only the sheet of its button in the editor uploads one, which the
// message names.
ShareError notUploadedMessage(const CaptureInfo &capture, const Profile &profile);

}  // namespace HostedCopy
}  // namespace vesk
