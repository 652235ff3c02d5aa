#pragma once

#include <QVariantMap>

#include "core/CaptureInfo.h"

namespace vesk::BinInfoDictionary {

// The property-list form of a capture record in an item's ".info2" file. Keys and types:
// "lastModificationDate", "creationDate" (dates), "width", "height" (single-precision reals),
// "name", "profileGUID", "shareLocation", "sharedURL" (strings), "version" (integer), "profileInfo",
// "profile" (dictionaries), "isOnline", "isSharedToInternet" (booleans). A value the record does not
// have is left out. "isDirty" is never written.
QVariantMap fromCaptureInfo(const CaptureInfo &capture);

// Fills a record from a stored dictionary. Values of the wrong type count as missing; unknown keys
// are ignored. A missing "isOnline" is taken from the older "sharedID" collection (shared when it
// holds more than one entry). The presence of "isDirty" marks the record dirty, so its file is
// written again. Missing dates and title are left for the caller to fill from the media file.
void applyToCaptureInfo(const QVariantMap &dictionary, CaptureInfo &capture);

}  // namespace vesk::BinInfoDictionary
