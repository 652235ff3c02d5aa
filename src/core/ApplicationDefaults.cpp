/*
 * Holds the program's user-default table, built once on the first applicationDefaults call into a
 * function-local static. Lookup by key is a linear search that aborts on an unknown key. Start-up
 * registration takes only rows with a valid registered value, so rows given {} are checked when
 * read but never registered.
 */
#include "core/ApplicationDefaults.h"

#include "core/DefaultsKeys.h"
#include "platform/KeyTranslation.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace vesk {

namespace {

// Accepts a value only if QVariant converts it to a 64-bit integer within [Low, High]; for
// integerBetween<0, 2>, 2 and "2" pass, 3 and "x" fail.
template <qint64 Low, qint64 High>
bool integerBetween(const QVariant &value) {
  bool isNumber = false;
  const qint64 number = value.toLongLong(&isNumber);
  return isNumber && number >= Low && number <= High;
}

// A key code is a signed 16-bit number; -1 is no key.
constexpr qint64 kLargestKeyCode = std::numeric_limits<std::int16_t>::max();
// Counters and versions accept any non-negative 64-bit value.
constexpr qint64 kLargestCount = std::numeric_limits<qint64>::max();

std::vector<ApplicationDefault> buildTable() {
  using enum DefaultType;
  // Rows given {} have no start-up value. PrefFormat's bounds come from the constexpr
  // storedVideoFormat, so its accepted range follows the enum from Unset (0) to MPEG4 (2).
  return {
      // The capture hot key of a first start: Shift-Command-1 (Shift-Ctrl-1 on this keyboard).
      {OvlUDHotkeyCaptureFlagsKey, Integer, CocoaModifier::Shift | CocoaModifier::Command},
      {OvlUDHotkeyCaptureCodeKey, Integer, KeyTranslation::kKeyCodeDigitOne,
       integerBetween<KeyTranslation::kNoKeyCode, kLargestKeyCode>},
      {OvlUDFeedbackNameKey, String, QStringLiteral("PLEASE ENTER YOUR NAME")},
      {OvlUDUseStatusMenuLauncherKey, Bool, false},
      {OvlUDLogBin, Bool, false},
      {OvlUDLogUI, Bool, false},
      {OvlUDLogVerbose, Bool, false},
      {OvlUDLogREST, Bool, false},

      {OvlUDAutoHideToasts, Bool, {}},
      {OvlUDNotFirstShare, Bool, {}},
      {OvlUDLaunchCount, Integer, {}, integerBetween<0, kLargestCount>},
      {OvlUDUserAllowsSendingStats, Integer, {}, integerBetween<0, 1>},
      {OvlUDPrefFormat, Integer, {},
       integerBetween<storedVideoFormat(VideoFormat::Unset), storedVideoFormat(VideoFormat::MPEG4)>},
      {OvlUDMasterHRAccount, String, {}},
      {OvlUDMarketingManifestURL, String, {}},
      // 0 microphone on, 1 muted, 2 no microphone detected.
      {OvlUDMuteAudio, Integer, {}, integerBetween<0, 2>},
      {OvlUDAudioDeviceID, String, {}},
      {OvlUDSunLocationKey, Any, {}},

      {OvlUDProfileConfigVersion, Integer, {}, integerBetween<0, kLargestCount>},
      {OvlUDButtonConfigVersion, Integer, {}, integerBetween<0, kLargestCount>},
      {OvlUDProfileConfig, Array, {}},
      {OvlUDButtonConfig, Data, {}},

      {OvlUDDebugKeys, Any, {}},
      {OvlUDSkipSplashScreen, Bool, {}},
      {OvlUDAutoExpose, Bool, {}},
  };
}

}  // namespace

std::span<const ApplicationDefault> applicationDefaults() {
  // A function-local static is initialised once even with concurrent first calls, and the returned
  // span stays valid for the rest of the program.
  static const std::vector<ApplicationDefault> table = buildTable();
  return table;
}

const ApplicationDefault &applicationDefault(std::string_view key) {
  const auto table = applicationDefaults();
  // The projection compares each row's key, so with a duplicate key the first row wins.
  const auto row = std::ranges::find(table, key, &ApplicationDefault::key);
  if (row == table.end()) std::abort();   // a key missing from the table is a programming error
  return *row;
}

QVariantMap registeredApplicationDefaults() {
  QVariantMap registered;
  for (const ApplicationDefault &row : applicationDefaults()) {
    if (row.registered.isValid()) registered.insert(QString::fromUtf8(row.key), row.registered);
  }
  return registered;
}

}  // namespace vesk
