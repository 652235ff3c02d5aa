#pragma once

#include <QString>

#include "net/RESTError.h"
#include "sharing/ShareError.h"

namespace vesk {

// What the hosting destination tells the user when a share or a delete fails: the rows of its own
// error table and the delete failures it adds to the sharing core's. Texts are localised.
namespace HostoraShareMessages {

// The share failure for a service or transport error code: no network (RESTError::kRequestFailed),
// proxy login (kProxyAuthRequired), an old client, storage full, account expired
// (HostoraErrorCode), unreadable file (kFileUnreadable); any other code gives the general sharing
// error.
ShareError generateErrorDictionary(int code);
// A failed service call: its words by code (generateErrorDictionary), its kind by how the transfer
// ended (shareErrorForTransfer).
ShareError serviceCallFailed(const RESTError &error);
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
// A failed delete call: the account-expired and proxy-login words for their codes, else the
// general delete failure; its kind by how the transfer ended.
ShareError deleteCallFailed(const RESTError &error);

// The text put on the clipboard instead of embed code when the folder's privacy gives none.
QString noEmbedCodeNote();

}  // namespace HostoraShareMessages

}  // namespace vesk
