#pragma once

#include "sharing/ShareError.h"

// The failures the Photobucket destination reports, in the words the user is shown.
namespace vesk::PhotoBucketShareMessages {

// The sign-in was refused, cancelled or impossible.
ShareError photobucketCancelAuthorization();
// The album is missing and could not be made.
ShareError albumCreationFailed();
// The service's clock, which every request is signed with, could not be read: the upload was not
// sent.
ShareError serviceTimeUnread();
// A delete the service did not carry out.
ShareError photobucketAuthDeleteFailedMessage();

}  // namespace vesk::PhotoBucketShareMessages
