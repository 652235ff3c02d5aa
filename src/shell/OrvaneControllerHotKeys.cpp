// The global capture hot key and the debug hot keys of the application controller.
#include <QApplication>
#include <syslog.h>

#include "capturekit/HVLog.h"
#include "shell/OrvaneController.h"

namespace vesk {

namespace {
constexpr std::uint32_t kCaptureHotKeyId = 1;
constexpr std::uint32_t kDebugHotKeyFirstId = 11;
constexpr std::uint32_t kDebugHotKeyLastId = 14;
constexpr std::uint32_t kControlShiftCarbon = 0x1200;
constexpr std::int16_t kKeyCodeOne = 18;   // "1"; "2" to "4" follow
}  // namespace

// Replaces any capture key registered before; a combo with code -1 leaves none. mHotKeyRegistered
// is set only after the registration succeeds, so a failed one is not unregistered later.
void OrvaneController::registerHotKey(KeyCombo combo) {
  unregisterHotKey();
  if (combo.code == -1) {
    return;
  }
  // The press handler serves the debug keys too, so without a capture key they do nothing.
  if (!mHotKeyHandlerInstalled) {
    // Installed once per controller and kept across re-registrations; it routes every id, capture
    // and debug alike, to hotKeyPressed.
    mEnv.hotKeys.setPressHandler([this](std::uint32_t id) { hotKeyPressed(id); });
    mHotKeyHandlerInstalled = true;
  }
  if (auto registered = mEnv.hotKeys.registerHotKey(kCaptureHotKeyId, combo, "htk1"); !registered) {
    HVLogWithPrefix(LogCategory::Error, "Capture hot key could not be registered: %s",
                    qPrintable(registered.error()));
    return;
  }
  mHotKeyRegistered = true;
}

void OrvaneController::unregisterHotKey() {
  if (mHotKeyRegistered) {
    mEnv.hotKeys.unregisterHotKey(kCaptureHotKeyId);
    mHotKeyRegistered = false;
  }
}

// Registers ids 11 to 14 with the same modifiers and consecutive key codes: id 11 gets 18 and id
// 14 gets 21. Id 11 takes one signature and the others share a second. A failure is logged and the
// loop goes on.
void OrvaneController::registerDebugHotKeys() {
  for (std::uint32_t id = kDebugHotKeyFirstId; id <= kDebugHotKeyLastId; ++id) {
    const KeyCombo combo{kControlShiftCarbon, std::int16_t(kKeyCodeOne + (id - kDebugHotKeyFirstId))};
    const QString signature = id == kDebugHotKeyFirstId ? "dbk1" : "dbk2";
    if (auto registered = mEnv.hotKeys.registerHotKey(id, combo, signature); !registered) {
      HVLogWithPrefix(LogCategory::Error, "Debug hot key %u could not be registered: %s", id,
                      qPrintable(registered.error()));
    }
  }
}

void OrvaneController::hotKeyPressed(std::uint32_t id) {
  if (id >= kDebugHotKeyFirstId && id <= kDebugHotKeyLastId) {
    doDebugHotkey(id);
  } else if (id == kCaptureHotKeyId && !mEnv.hasModalWindow()) {
    selectionShouldShow();
  }
}

// Only ids 11 and 12 do more than write to the system log: 11 shows the bin and 12 ends the
// program.
void OrvaneController::doDebugHotkey(std::uint32_t id) {
  switch (id) {
    case 11:
      syslog(LOG_NOTICE, "Show bin by debug key");
      binShouldShow();
      break;
    case 12:
      HVLogWithPrefix(LogCategory::Normal, "Terminate by debug key");
      syslog(LOG_NOTICE, "debug key 2");
      mEnv.terminate();
      break;
    case 13:
      syslog(LOG_NOTICE, "debug key 3");
      break;
    case 14:
      syslog(LOG_NOTICE, "debug key 4");
      break;
    default:
      break;
  }
}

}  // namespace vesk
