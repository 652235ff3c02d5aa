#pragma once

#include <QString>

#include "sharing/ShareError.h"

namespace vesk {

struct GDataError;

namespace YoutubeShareMessages {

// Where the default message sends the user.
inline constexpr const char *kSupportAddress = "https://vesk.app/support";

// The failure a service error gives the user: by the service's error name for a refused login
// (AuthenticationRefused), "Network Unavailable" for no connection, the default "Unknown"
// otherwise; its kind is the exchange's end (shareErrorForTransfer) but for the service's named
// errors, and NotFound for a resource the service does not have (404, 410: every address the
// client sends names the resource itself). The share decides on the kind.
ShareError convertYoutubeErrorToDictionary(const GDataError &error);

// The watch-page link of a video, or its 640 x 385 player markup.
QString generateClipboardContents(const QString &webBase, const QString &videoId, bool isEmbed);

}  // namespace YoutubeShareMessages
}  // namespace vesk
