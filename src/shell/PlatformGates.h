#pragma once

#include <QString>
#include <optional>

namespace vesk {

// The start-up gates on the platform the program runs on: the GUI toolkit and the movie libraries
// must be at least the versions Vesk is built for.
struct GateAlert {
  QString title;
  QString message;
};

struct PlatformVersions {
  QString qt;          // "6.4.2"
  unsigned ffmpeg = 0; // libavformat version, AV_VERSION_INT form
};

PlatformVersions runningPlatformVersions();

// The alert that ends start-up, or nothing when both versions pass. The toolkit is checked first.
std::optional<GateAlert> platformGateAlert(const PlatformVersions &versions);

// Shows the alert (critical, one "OK" button) when a gate fails; true when start-up may go on.
bool passPlatformGates();

}  // namespace vesk
