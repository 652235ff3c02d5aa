#pragma once

#include "sharing/ShareError.h"

// The failures the Flickr destination reports, in the words the user is shown.
namespace vesk::FlickrShareMessages {

// A failed upload by its code: the service's own (5, 6, 99, 105), the unreadable capture (2000),
// the call layer's (30001 no network, 30003 proxy login), anything else the general error.
ShareError errorMessageForCode(int code);
// The account could not be authorised (refused, cancelled, no frob).
ShareError flickrCancelAuthorization();
// The service refused or failed to delete the photo.
ShareError deleteFailed();

}  // namespace vesk::FlickrShareMessages
