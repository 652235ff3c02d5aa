#pragma once

#include <QString>

#include "sharing/ShareError.h"

namespace vesk {

// What the hosting destination tells the user when a share or a delete fails: the rows of its own
// error table and the delete failures it adds to the sharing core's. Texts are localised.
namespace HostoraShareMessages {

// The share failure for a service or transport error code: no network (30001), proxy login
// (30003), an old client (2), storage full (26), account expired (28), unreadable file (2000);
// any other code gives the general sharing error.
ShareError generateErrorDictionary(int code);
// The service cannot be reached although the network can (errorType 4).
ShareError hostoraUnavailableMessage();
// The upload finished without a link to the medium.
ShareError noLinkMessage();
// The profile's folder is not in the account (and is not the one the share may make).
ShareError mediaGroupNotFoundMessage(const QString &folderName);

// A delete refused because the account has expired.
ShareError hostoraAccountExpiredDeleteFailedMessage();
// A delete stopped by an HTTP proxy that wants a login.
ShareError hostoraProxyRequiredDeleteFailedMessage();
// A delete the service did not carry out.
ShareError deleteFailedMessage();

// The text put on the clipboard instead of embed code when the folder's privacy gives none.
QString noEmbedCodeNote();

}  // namespace HostoraShareMessages

}  // namespace vesk
