#pragma once

#include <QString>

namespace vesk::test {

class HostoraDestinationTestBed;

// Uploads a capture of alice's to the hosting fake through the facade, as the compose sheets do;
// the media set's id, empty when the upload failed.
QString uploadMediaSet(HostoraDestinationTestBed &bed);

}  // namespace vesk::test
