// The global capture hot key and the debug hot keys of the launcher link.
#include <QApplication>
#include <syslog.h>

#include "log/HVLog.h"
#include "platform/KeyTranslation.h"
#include "sharingsetup/SharingSetup.h"
#include "shell/LauncherLink.h"

namespace vesk {

namespace {
// Ids under which the controller registers its hot keys with the hot-key service.
enum HotKeyId : std::uint32_t {
  kCaptureHotKeyId = 1,
  // The debug keys, Control-Shift-1 to Control-Shift-4 in this order.
  kDebugShowHistoryHotKeyId = 11,
  kDebugTerminateHotKeyId = 12,
  kDebugSharingSetupHotKeyId = 13,
  kDebugLogFourHotKeyId = 14,    // only notes the press in the system log
};
constexpr std::uint32_t kDebugHotKeyModifiers = CarbonModifier::Control | CarbonModifier::Shift;
}  // namespace

void LauncherLink::registerHotKey(KeyCombo combo) {
  // The key already held stays held: letting go to grab it again would leave a moment in which
  // another program could take it (the recorder reports a new key twice, as typed and as kept).
  if (mCaptureHotKey == combo) {
    return;
  }
  unregisterHotKey();
  if (combo.code == -1) {
    return;
  }
  // The press handler serves the debug keys too, so without a capture key they do nothing.
  if (!mHotKeyHandlerInstalled) {
    mEnv.hotKeys.setPressHandler([this](std::uint32_t id) { hotKeyPressed(id); });
    mHotKeyHandlerInstalled = true;
  }
  if (auto registered = mEnv.hotKeys.registerHotKey(kCaptureHotKeyId, combo, "htk1"); !registered) {
    HVLogWithPrefix(LogCategory::Error, "Capture hot key could not be registered: %s",
                    qPrintable(registered.error().text));
    return;
  }
  mCaptureHotKey = combo;
}

void LauncherLink::unregisterHotKey() {
  if (mCaptureHotKey) {
    mEnv.hotKeys.unregisterHotKey(kCaptureHotKeyId);
    mCaptureHotKey.reset();
  }
}

void LauncherLink::registerDebugHotKeys() {
  for (std::uint32_t id = kDebugShowHistoryHotKeyId; id <= kDebugLogFourHotKeyId; ++id) {
    // The digit keys "1" to "4" have consecutive key codes.
    const KeyCombo combo{kDebugHotKeyModifiers,
                         std::int16_t(KeyTranslation::kKeyCodeDigitOne + (id - kDebugShowHistoryHotKeyId))};
    const QString signature = id == kDebugShowHistoryHotKeyId ? "dbk1" : "dbk2";
    if (auto registered = mEnv.hotKeys.registerHotKey(id, combo, signature); !registered) {
      HVLogWithPrefix(LogCategory::Error, "Debug hot key %u could not be registered: %s", id,
                      qPrintable(registered.error().text));
    }
  }
}

void LauncherLink::hotKeyPressed(std::uint32_t id) {
  if (id >= kDebugShowHistoryHotKeyId && id <= kDebugLogFourHotKeyId) {
    doDebugHotkey(id);
  } else if (id == kCaptureHotKeyId && !mEnv.hasModalWindow()) {
    selectionShouldShow();
  }
}

void LauncherLink::doDebugHotkey(std::uint32_t id) {
  switch (id) {
    case kDebugShowHistoryHotKeyId:
      syslog(LOG_NOTICE, "Show bin by debug key");
      binShouldShow();
      break;
    case kDebugTerminateHotKeyId:
      HVLogWithPrefix(LogCategory::Normal, "Terminate by debug key");
      syslog(LOG_NOTICE, "debug key 2");
      mEnv.terminate();
      break;
    case kDebugSharingSetupHotKeyId:
      syslog(LOG_NOTICE, "debug key 3");
      SharingSetup::sharedSetup().showSharingSetup();
      break;
    case kDebugLogFourHotKeyId:
      syslog(LOG_NOTICE, "debug key 4");
      break;
    default:
      break;
  }
}

}  // namespace vesk
