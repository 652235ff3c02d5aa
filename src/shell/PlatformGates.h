#pragma once

#include <QString>
#include <optional>

namespace vesk {

// The start-up gate on the platform the program runs on: the GUI toolkit must be at least the
// version Vesk is built for. The movie libraries are checked when they are loaded, on first use
// (capturekit/FFmpegLibrary), so a start never maps them.
struct GateAlert {
  QString title;
  QString message;
};

struct PlatformVersions {
  QString qt;  // "6.4.2"
};

PlatformVersions runningPlatformVersions();

// The alert that ends start-up, or nothing when the version passes.
std::optional<GateAlert> platformGateAlert(const PlatformVersions &versions);

// Shows the alert (critical, one "OK" button) when a gate fails; true when start-up may go on.
bool passPlatformGates();

}  // namespace vesk
