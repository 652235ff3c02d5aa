/*
 * Builds and shows the start-up gate alerts. The Qt check compares the running version with a
 * fixed minimum and, through passPlatformGates, shows a blocking critical alert. MovieLibraryGate
 * waits kAfterStartupDelay on a single-shot timer, loads FFmpeg on a worker thread and, only on
 * failure, posts the alert and the quit callback to the main thread.
 */
#include "shell/PlatformGates.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include "capturekit/FFmpegLibrary.h"
#include "core/Localization.h"
#include "core/Version.h"
#include "platform/MainThread.h"
#include "shell/AfterStartup.h"

namespace vesk {

namespace {
constexpr const char *kMinimumQt = "6.4";

void showGateAlert(const GateAlert &alert) {
  QMessageBox box(QMessageBox::Critical, alert.title, alert.message, QMessageBox::Ok);
  box.button(QMessageBox::Ok)->setText(localizedString("OK", "Vesk"));
  box.setWindowTitle(alert.title);
  box.exec();
}
}  // namespace

PlatformVersions runningPlatformVersions() { return {QString::fromLatin1(qVersion())}; }

std::optional<GateAlert> platformGateAlert(const PlatformVersions &versions) {
  // True when the minimum is later than the running version: for a running "6.3.1" the alert is
  // returned, for "6.4.2" it is not.
  if (NSStringVersion::isLaterVersionThan(kMinimumQt, versions.qt)) {
    return GateAlert{
        " ",
        localizedString("Vesk requires Qt 6.4 or higher.\nPlease update your system.", "Vesk")};
  }
  return std::nullopt;
}

std::optional<GateAlert> movieLibraryGateAlert(
    const std::expected<const FFmpegLibrary *, FFmpegLoadError> &loaded) {
  if (loaded) {
    return std::nullopt;
  }
  return GateAlert{localizedString("FFmpeg Version 5.1 is required", "Vesk"),
                   localizedString("This product requires version 5.1 or newer of FFmpeg.  Please "
                                   "update your system.",
                                   "Vesk")};
}

bool passPlatformGates() {
  const auto alert = platformGateAlert(runningPlatformVersions());
  if (!alert) {
    return true;
  }
  showGateAlert(*alert);
  return false;
}

MovieLibraryGate::MovieLibraryGate(std::function<void()> quit) {
  mDelay.setSingleShot(true);
  QObject::connect(&mDelay, &QTimer::timeout, &mDelay, [this, quit = std::move(quit)] {
    // Assigning a new jthread would join a previous one; the timer is single-shot and started
    // once, so each gate starts one worker.
    mWorker = std::jthread([quit] {
      const auto alert = movieLibraryGateAlert(FFmpegLibrary::load());
      if (!alert) {
        return;
      }
      MainThread::run([alert = *alert, quit] {
        showGateAlert(alert);
        quit();
      });
    });
  });
  mDelay.start(kAfterStartupDelay);
}

}  // namespace vesk
