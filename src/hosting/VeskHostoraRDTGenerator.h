#pragma once

#include <QString>

namespace vesk {

// The player data stored with an uploaded medium, which tells the service's web player how to
// play it: four XML elements one after the other, without a root.
class VeskHostoraRDTGenerator {
 public:
  // For an MPEG-4 movie the H.264 player without branding; otherwise (SWF movies and images) the
  // SWF player with the "veskpro" loader.
  static QString rdtDataStringForVideoFileIsMP4(bool isMP4);
};

}  // namespace vesk
