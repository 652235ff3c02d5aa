#pragma once

#include <QString>
#include <QTimer>

#include <expected>
#include <functional>
#include <optional>
#include <thread>

namespace vesk {

class FFmpegLibrary;
struct FFmpegLoadError;

// The start-up gates on the platform the program runs on: the GUI toolkit and the movie libraries
// must be at least the versions Vesk is built for. The toolkit is checked before anything starts;
// the movie libraries, which the program opens on first use, are checked just after start-up on a
// worker, so a start never waits for them.
struct GateAlert {
  QString title;
  QString message;
};

struct PlatformVersions {
  QString qt;  // "6.4.2"
};

PlatformVersions runningPlatformVersions();

// The alert that ends start-up, or nothing when the toolkit's version passes.
std::optional<GateAlert> platformGateAlert(const PlatformVersions &versions);

// The alert that ends the program when FFmpeg is missing or older than 5.1, or nothing when it
// loaded.
std::optional<GateAlert> movieLibraryGateAlert(
    const std::expected<const FFmpegLibrary *, FFmpegLoadError> &loaded);

// Shows the alert (critical, one "OK" button) when a gate fails; true when start-up may go on.
bool passPlatformGates();

// Opens FFmpeg on a worker a moment after start-up (the capture key is grabbed by then); when it
// cannot be used, shows the movie libraries' gate alert on the GUI thread and calls `quit`.
// Made and destroyed on the GUI thread; destruction waits for the worker.
class MovieLibraryGate {
 public:
  explicit MovieLibraryGate(std::function<void()> quit);

 private:
  QTimer mDelay;
  std::jthread mWorker;  // joined first: declared last
};

}  // namespace vesk
