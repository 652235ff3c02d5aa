/*
 * Checks the table of application defaults and the values it registers at startup. Each row's key
 * must appear only once, and any value a row registers must have the row's declared type and pass
 * the row's own check. Startup registration must produce exactly the listed keys and values. The
 * checks must refuse stored values outside their ranges, and video formats must map to fixed
 * stored numbers.
 */
#include "core/ApplicationDefaults.h"

#include "core/DefaultsKeys.h"

#include <gtest/gtest.h>

#include <set>

namespace vesk {
namespace {

TEST(ApplicationDefaults, EveryKeyHasOneRowAndEveryRegisteredValueHasItsTypeAndPassesItsCheck) {
  std::set<std::string_view> keys;
  for (const ApplicationDefault &row : applicationDefaults()) {
    SCOPED_TRACE(std::string(row.key));
    // insert returns false in second when the key is already in the set, so a key with two rows
    // fails on its second row.
    EXPECT_TRUE(keys.insert(row.key).second) << "a key with two rows";
    // A row whose registered value is an invalid QVariant registers nothing, so the type and check
    // tests apply only to rows that do register.
    if (!row.registered.isValid()) continue;
    EXPECT_TRUE(row.accepts(row.registered));
    switch (row.type) {
      case DefaultType::Bool: EXPECT_EQ(row.registered.typeId(), QMetaType::Bool); break;
      case DefaultType::String: EXPECT_EQ(row.registered.typeId(), QMetaType::QString); break;
      // Integers are tested by convertibility rather than exact type id, so a value registered as
      // a plain int, such as 18, still passes.
      case DefaultType::Integer: EXPECT_TRUE(row.registered.canConvert<qint64>()); break;
      // Any other DefaultType holding a registered value fails here.
      default: ADD_FAILURE() << "only booleans, integers and strings are registered";
    }
  }
}

TEST(ApplicationDefaults, StartUpRegistersTheFirstStartHotKeyTheDefaultNameAndLogsOff) {
  const QVariantMap registered = registeredApplicationDefaults();
  const QVariantMap expected{
      {OvlUDHotkeyCaptureFlagsKey, 0x120000},   // Shift-Command
      {OvlUDHotkeyCaptureCodeKey, 18},          // the "1" key
      {OvlUDFeedbackNameKey, QStringLiteral("PLEASE ENTER YOUR NAME")},
      {OvlUDUseStatusMenuLauncherKey, false},
      {OvlUDLogBin, false},
      {OvlUDLogUI, false},
      {OvlUDLogVerbose, false},
      {OvlUDLogREST, false},
  };
  // Comparing key lists first catches an extra or missing registration before any value is looked
  // at. QVariantMap keys come out sorted, so the order of registration does not matter.
  ASSERT_EQ(registered.keys(), expected.keys());
  for (auto it = expected.begin(); it != expected.end(); ++it) {
    // Values are compared as strings, so an int and a qint64 holding the same number compare
    // equal, and false matches false.
    EXPECT_EQ(registered.value(it.key()).toString(), it.value().toString()) << qPrintable(it.key());
  }
}

TEST(ApplicationDefaults, ChecksRefuseStoredValuesOutOfRange) {
  const struct {
    const char *key;
    QVariant value;
    bool accepted;
  } cases[] = {
      {OvlUDHotkeyCaptureCodeKey, -1, true},      // no key
      {OvlUDHotkeyCaptureCodeKey, 32767, true},   // the largest signed 16-bit code
      {OvlUDHotkeyCaptureCodeKey, 32768, false},
      {OvlUDHotkeyCaptureCodeKey, -2, false},
      {OvlUDHotkeyCaptureCodeKey, QStringLiteral("one"), false},
      {OvlUDPrefFormat, storedVideoFormat(VideoFormat::MPEG4), true},
      {OvlUDPrefFormat, 3, false},
      {OvlUDMuteAudio, 2, true},
      {OvlUDMuteAudio, -1, false},
      {OvlUDLaunchCount, -1, false},
      {OvlUDFeedbackNameKey, QStringLiteral("any name"), true},
  };
  // Each case looks its row up by key and asks that row's check. The hotkey code cases test both
  // ends of the accepted range, -1 and 32767, from inside and outside.
  for (const auto &c : cases) {
    EXPECT_EQ(applicationDefault(c.key).accepts(c.value), c.accepted) << c.key << " " << qPrintable(c.value.toString());
  }
}

TEST(ApplicationDefaults, VideoFormatsKeepTheirStoredNumbers) {
  EXPECT_EQ(storedVideoFormat(VideoFormat::Unset), 0);
  EXPECT_EQ(storedVideoFormat(VideoFormat::SWF), 1);
  EXPECT_EQ(storedVideoFormat(VideoFormat::MPEG4), 2);
  EXPECT_EQ(videoFormatFromStored(2), VideoFormat::MPEG4);
  // Only shows that 7 does not map to MPEG4; what it does map to is left open.
  EXPECT_NE(videoFormatFromStored(7), VideoFormat::MPEG4) << "an unknown stored number is no format";
}

}  // namespace
}  // namespace vesk
