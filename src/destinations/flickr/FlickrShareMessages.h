#pragma once

#include "destinations/web/ServiceCallFailure.h"
#include "sharing/ShareError.h"

// The failures the Flickr destination reports, in the words the user is shown.
namespace vesk::FlickrShareMessages {

// The words for a failed upload's code: the service's own (FlickrErrorCode), the unreadable
// capture (RESTError::kFileUnreadable), the call layer's no reply and proxy login; anything else
// the general error.
ShareError errorMessageForCode(int code);
// A failed upload: its words by code, its kind by how the transfer ended (shareErrorForTransfer);
// a cancel (`stopped`) is the sharing core's.
ShareError uploadFailed(const ServiceCallFailure &failure, bool stopped);
// The account could not be authorised (refused, cancelled, no frob).
ShareError flickrCancelAuthorization();
// The service refused or failed to delete the photo; its kind by how the transfer ended, NotFound
// for a photo the service says it does not have.
ShareError deleteFailed(const ServiceCallFailure &failure);

}  // namespace vesk::FlickrShareMessages
