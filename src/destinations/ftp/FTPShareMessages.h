#pragma once

#include <QString>
#include <optional>

#include "destinations/ftp/CurlConnection.h"
#include "sharing/ShareError.h"

namespace vesk::FTPShareMessages {

// The share failure a connection's result gives (none for OK), naming the server and user where
// the text does. Cancelled gives the common upload-cancelled message.
std::optional<ShareError> errorForResult(CurlConnectionResult result, const QString &host,
                                         const QString &userName);
// A delete the server did not carry out: "Delete did not work".
ShareError ftpDeleteFailedMessage(const QString &title);
// What the setup pane's connection test says about a result that is not OK.
QString testMessageForResult(CurlConnectionResult result);

}  // namespace vesk::FTPShareMessages
