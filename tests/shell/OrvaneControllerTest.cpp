/*
 * Tests how OrvaneController starts up. It registers hot keys from stored defaults, routes key
 * presses, rewrites some preference values, writes a backup and log switches, removes leftover
 * temporary files, and shows an alert for a bad site configuration. Each test gets a fresh
 * ControllerTest, so the home folder, defaults and recorded hot keys start empty. A case sets up
 * its defaults before calling launch(), because initialize and applicationDidFinishLaunching read
 * them. Results are then read back from hotKeys, from defaults, from the preferences file on disk,
 * or from the log files.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <ctime>

#include "NoProxyPrompt.h"
#include "FakeHotKeys.h"
#include "core/DefaultsKeys.h"
#include "history/Bin.h"
#include "log/HVLog.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "shell/OrvaneController.h"
#include "launcher/SunLauncher.h"
#include "shell/VeskAppConfiguration.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "widgets/BorderlessWindow.h"

namespace vesk {
namespace {

using test::NoPrompt;

class ControllerTest : public ::testing::Test {
 protected:
  // Members are built in declaration order. home therefore exists before folderMade creates the
  // private preferences folder inside it, and that folder exists before defaults opens its file.
  test::TempHome home;
  // Evaluated only for its side effect of creating the folder during construction.
  bool folderMade = Paths::ensurePrivateDir(Paths::preferencesDir()).has_value();
  UserDefaults defaults{Paths::preferencesFile()};
  test::FakeHotKeys hotKeys;
  NoPrompt prompt;
  // The environment's modal check returns this flag, so a test can change it after launch.
  bool modal = false;
  // Counts calls of the environment's terminate callback.
  int terminations = 0;

  // A start after the first one (the first run's account window is FirstRunTest's).
  std::unique_ptr<OrvaneController> launch() {
    // LaunchCount is seeded with 0 only when it is absent, so the run counts as a start after the
    // first; a count that is already stored is kept, which lets repeated launches keep counting
    // up.
    if (!defaults.objectForKey(OvlUDLaunchCount).isValid()) defaults.setInteger(0, OvlUDLaunchCount);
    EXPECT_TRUE(OrvaneController::initialize(defaults, false));
    // Both lambdas capture this, so later changes to modal and later calls to terminate are seen
    // by the test.
    auto controller = std::make_unique<OrvaneController>(OrvaneController::Environment{
        defaults, hotKeys, prompt, [this] { return modal; }, [this] { ++terminations; }});
    controller->applicationDidFinishLaunching();
    return controller;
  }

  // Returns an empty string when the log file cannot be opened, so contains() checks simply fail.
  QString logText(const QString &fileName) const {
    QFile file(Paths::logsDir() + "/" + fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  // Reads the file on disk rather than defaults, showing only what was actually written; an
  // unreadable or missing file gives an empty map.
  QVariantMap storedPreferences() {
    auto stored = PropertyList::readFile(Paths::preferencesFile());
    return stored ? stored->toMap() : QVariantMap();
  }
};

// Hot key id 1 is the capture key. It is registered from the defaults' values: code 18 with flags
// 0x300 and signature "htk1".
TEST_F(ControllerTest, CaptureHotKeyIsCtrlShiftOneFromTheRegisteredDefaults) {
  auto controller = launch();
  ASSERT_TRUE(hotKeys.registered.contains(1));
  EXPECT_EQ(hotKeys.registered[1].combo.code, 18);
  EXPECT_EQ(hotKeys.registered[1].combo.flags, 0x300u);   // Command and Shift
  EXPECT_EQ(hotKeys.registered[1].signature, "htk1");
  EXPECT_TRUE(controller->launcher().hasCaptureHotKey());
}

// The first press emits captureRequested once. Once modal is true, the same press emits nothing
// and the count stays at 1.
TEST_F(ControllerTest, PressReachesTheCaptureRoadUnlessAModalWindowIsUp) {
  auto controller = launch();
  QSignalSpy captures(controller.get(), &OrvaneController::captureRequested);
  hotKeys.press(1);
  EXPECT_EQ(captures.count(), 1);
  modal = true;
  hotKeys.press(1);
  EXPECT_EQ(captures.count(), 1);
}

// A key code of -1 means no capture key: registering it drops id 1 instead of grabbing a key.
TEST_F(ControllerTest, KeyCodeMinusOneLeavesNoHotKey) {
  auto controller = launch();
  controller->launcher().registerHotKey({0x300, -1});
  EXPECT_FALSE(hotKeys.registered.contains(1));
  EXPECT_FALSE(controller->launcher().hasCaptureHotKey());
}

// Letting go of the held key to grab it again would leave a moment in which another program could
// take it, and the capture key would then be lost.
TEST_F(ControllerTest, TheHeldKeyIsKeptWhenRegisteredAgainAndAnotherReplacesIt) {
  // The unregistration count is taken after launch, so only the calls below are counted: the same
  // combo adds none, and a different one adds exactly one.
  auto controller = launch();
  const int before = hotKeys.unregistrations;
  controller->launcher().registerHotKey({0x300, 18});
  EXPECT_EQ(hotKeys.unregistrations, before);
  EXPECT_TRUE(controller->launcher().hasCaptureHotKey());

  controller->launcher().registerHotKey({0x1800, 21});
  EXPECT_EQ(hotKeys.unregistrations, before + 1);
  ASSERT_TRUE(hotKeys.registered.contains(1));
  EXPECT_EQ(hotKeys.registered[1].combo.code, 21);

  // Given up (the recorder takes the keys), the same key is grabbed again.
  controller->launcher().unregisterHotKey();
  // After unregisterHotKey, the same combo must be grabbed again rather than treated as already
  // held.
  controller->launcher().registerHotKey({0x1800, 21});
  EXPECT_TRUE(hotKeys.registered.contains(1));
  EXPECT_TRUE(controller->launcher().hasCaptureHotKey());
}

// With refuse set, the recorder declines the grab, and the launcher reports that it holds no
// capture key.
TEST_F(ControllerTest, RefusedGrabIsReportedAsNoHotKey) {
  hotKeys.refuse = true;
  auto controller = launch();
  EXPECT_FALSE(controller->launcher().hasCaptureHotKey());
}

// Debug keys are registered only for a stored boolean or number that is true. The strings "YES"
// and "1" and a missing value register nothing, even though QVariant could convert the strings.
TEST_F(ControllerTest, DebugKeysOnlyForABooleanNumber) {
  struct Case {
    QVariant value;
    bool registered;
  };
  const Case cases[] = {{true, true}, {1, true}, {false, false}, {0, false},
                        {QString("YES"), false}, {QString("1"), false}, {QVariant(), false}};
  for (const Case &c : cases) {
    // The fixture's recorder lives across loop iterations, so it is cleared before each launch.
    hotKeys.registered.clear();
    defaults.setObject(c.value, "debugKeys");
    auto controller = launch();
    // Streaming the value names the failing case in the output.
    EXPECT_EQ(hotKeys.registered.contains(11), c.registered) << c.value.toString().toStdString();
    // Spot-checks ids 11, 12 and 14: two signatures, one key code and one set of flags.
    if (c.registered) {
      EXPECT_EQ(hotKeys.registered[11].signature, "dbk1");
      EXPECT_EQ(hotKeys.registered[14].signature, "dbk2");
      EXPECT_EQ(hotKeys.registered[14].combo.code, 21);
      EXPECT_EQ(hotKeys.registered[12].combo.flags, 0x1200u);
    }
  }
}

TEST_F(ControllerTest, DebugKeyTwoTerminates) {
  defaults.setObject(true, "debugKeys");
  auto controller = launch();
  // Pressing id 12 calls terminate once; pressing id 14 does not call it again.
  hotKeys.press(12);
  EXPECT_EQ(terminations, 1);
  hotKeys.press(14);
  EXPECT_EQ(terminations, 1);
}

TEST_F(ControllerTest, WithoutACaptureKeyTheDebugKeysHaveNoHandler) {
  defaults.setObject(true, "debugKeys");
  // Storing code -1 removes the capture key while the debug keys are still registered.
  defaults.setInteger(-1, OvlUDHotkeyCaptureCodeKey);
  auto controller = launch();
  EXPECT_FALSE(controller->launcher().hasCaptureHotKey());
  ASSERT_TRUE(hotKeys.registered.contains(12));
  hotKeys.press(12);
  EXPECT_EQ(terminations, 0);

  // A capture key installs the handler, which then stays even when the key is taken away.
  controller->launcher().registerHotKey({0x300, 18});
  // Taking the capture key away afterwards leaves the handler for id 12 in place, so the press
  // below terminates.
  controller->launcher().registerHotKey({0x300, -1});
  hotKeys.press(12);
  EXPECT_EQ(terminations, 1);
}

// An absent or 0 format is stored as 1, while 1 and 2 stay as they are. The value is checked in
// defaults and on disk, so the rewritten value is also saved.
TEST_F(ControllerTest, PrefFormatZeroBecomesSwfAndMpeg4Stays) {
  const std::pair<QVariant, qint64> cases[] = {{QVariant(), 1}, {0, 1}, {2, 2}, {1, 1}};
  for (const auto &[stored, expected] : cases) {
    defaults.setObject(stored, OvlUDPrefFormat);
    auto controller = launch();
    EXPECT_EQ(defaults.integerForKey(OvlUDPrefFormat), expected);
    EXPECT_EQ(storedPreferences().value(OvlUDPrefFormat).toLongLong(), expected);
  }
}

// When AutoHideToasts has never been set, launch sets it from NotFirstShare: absent or 0 gives
// false, and any nonzero value, such as 1 or 3, gives true.
TEST_F(ControllerTest, AutoHideToastsFollowsAnEarlierShareWhenNeverSet) {
  const std::pair<QVariant, bool> cases[] = {{QVariant(), false}, {0, false}, {1, true}, {3, true}};
  for (const auto &[notFirstShare, expected] : cases) {
    // Removed on each pass so the never-set branch runs every time.
    defaults.removeObjectForKey(OvlUDAutoHideToasts);
    defaults.setObject(notFirstShare, OvlUDNotFirstShare);
    auto controller = launch();
    EXPECT_EQ(defaults.boolForKey(OvlUDAutoHideToasts), expected);
  }
  // Once set, a later share history does not change it.
  defaults.setBool(false, OvlUDAutoHideToasts);
  // NotFirstShare is 1, which would give true if the setting were still unset.
  defaults.setObject(1, OvlUDNotFirstShare);
  auto controller = launch();
  EXPECT_FALSE(defaults.boolForKey(OvlUDAutoHideToasts));
}

// Registered defaults can be read but are not saved: only PrefFormat, which launch rewrote,
// appears in the file.
TEST_F(ControllerTest, RegisteredDefaultsAreNeverWrittenToThePreferencesFile) {
  auto controller = launch();
  const QVariantMap stored = storedPreferences();
  EXPECT_TRUE(stored.contains(OvlUDPrefFormat));
  for (const char *key : {"HotKeyCaptureFlags", "HotKeyCaptureCode", "FeedbackName",
                          "UseStatusMenuLauncher", "LogEnabled-Bin", "LogEnabled-UI",
                          "LogEnabled-Verbose", "LogEnabled-REST"}) {
    EXPECT_FALSE(stored.contains(key)) << key;
  }
  // Reading the values back shows the registered defaults are still in effect even though the file
  // lacks them.
  EXPECT_EQ(defaults.integerForKey(OvlUDHotkeyCaptureFlagsKey), 0x120000);
  EXPECT_EQ(defaults.stringForKey(OvlUDFeedbackNameKey), "PLEASE ENTER YOUR NAME");
}

TEST_F(ControllerTest, PreferencesBackupIsMadeOnceAndNeverRefreshed) {
  const QString backup = Paths::preferencesDir() + "/com.holVane.vesk_21backup.plist";
  // backupPreferencesOnce is static and needs no controller.
  OrvaneController::backupPreferencesOnce();
  EXPECT_FALSE(QFile::exists(backup));   // nothing to back up yet
  defaults.setInteger(7, "LaunchCount");
  // Synchronizing first puts the value on disk before the copy is made.
  ASSERT_TRUE(defaults.synchronize());
  OrvaneController::backupPreferencesOnce();
  ASSERT_TRUE(QFile::exists(backup));
  const auto first = PropertyList::readFile(backup);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->toMap().value("LaunchCount").toInt(), 7);

  defaults.setInteger(8, "LaunchCount");
  defaults.synchronize();
  OrvaneController::backupPreferencesOnce();
  // The third call leaves the existing backup alone, so it still holds 7, not 8.
  EXPECT_EQ(PropertyList::readFile(backup)->toMap().value("LaunchCount").toInt(), 7);
}

// gLogFlags is set during launch. Bin follows its switch, UI stays on even though its switch is
// false, Verbose stays off without a switch, and Sharing is on without one.
TEST_F(ControllerTest, CategoryMaskFollowsTheLogSwitches) {
  defaults.setBool(true, OvlUDLogBin);
  defaults.setBool(false, OvlUDLogUI);
  auto controller = launch();
  EXPECT_TRUE(gLogFlags & LogCategory::Bin);
  EXPECT_TRUE(gLogFlags & LogCategory::UI);   // always on
  EXPECT_FALSE(gLogFlags & LogCategory::Verbose);
  EXPECT_TRUE(gLogFlags & LogCategory::Sharing);
}

TEST_F(ControllerTest, TheLaunchIsCountedWhenTheSplashEnds) {
  EXPECT_FALSE(defaults.objectForKey(OvlUDLaunchCount).isValid());
  auto controller = launch();
  // The splash is shown first, and the count is written only when it ends.
  ASSERT_NE(controller->launcher().sunLauncher(), nullptr);
  // A start after the first run: counted from 0 once the splash is over.
  EXPECT_EQ(storedPreferences().value(OvlUDLaunchCount).toInt(), 0);   // the splash is still on
  // Polls until the splash reports that it has finished, with 10000 as the time limit.
  EXPECT_TRUE(vesk::test::waitUntil([&] { return controller->launcher().sunLauncher()->splashHasFinished(); }, 10000));
  EXPECT_EQ(storedPreferences().value(OvlUDLaunchCount).toInt(), 1);
  EXPECT_TRUE(controller->launcher().sunLauncher()->sunWindow()->isVisible());
  // Without the splash the sun is shown, and the launch counted, at once.
  defaults.setBool(true, OvlUDSkipSplashScreen);
  // The new controller is built before the assignment destroys the old one.
  controller = launch();
  EXPECT_EQ(storedPreferences().value(OvlUDLaunchCount).toInt(), 2);
}

// Only codes from 0 to 32767 are registered: 32767 passes, 32768 fails, and negatives other than
// -1 are refused. A registered code must keep its stored value.
TEST_F(ControllerTest, OutOfRangeKeyCodesAreRefusedNotCastToAnotherKey) {
  // 65554 would become 18 (the "1" key) and 32768 a negative code in 16 bits.
  const struct {
    qint64 stored;
    bool registered;
  } cases[] = {{18, true}, {32767, true}, {32768, false}, {65554, false}, {-2, false}, {-70000, false}};
  for (const auto &c : cases) {
    hotKeys.registered.clear();
    defaults.setInteger(c.stored, OvlUDHotkeyCaptureCodeKey);
    auto controller = launch();
    EXPECT_EQ(hotKeys.registered.contains(1), c.registered) << c.stored;
    if (c.registered) {
      EXPECT_EQ(hotKeys.registered[1].combo.code, c.stored);
    }
  }
  // The refusal is logged to Vesk.log together with the stored value.
  EXPECT_TRUE(logText("Vesk.log").contains("Stored capture hot key code 65554 is out of range"));
}

TEST_F(ControllerTest, AFailedPreferencesBackupReachesThePreferencesLog) {
  // A folder where the preferences file should be cannot be copied.
  ASSERT_TRUE(QDir().mkpath(Paths::preferencesFile()));
  auto controller = launch();
  EXPECT_TRUE(logText("VeskPrefLog.log").contains("Preferences backup failed"));
  // A failed copy leaves no partial backup behind.
  EXPECT_FALSE(QFile::exists(Paths::preferencesDir() + "/com.holVane.vesk_21backup.plist"));
}

// Dot-prefixed leftovers of the preferences and profile files are deleted once they are an hour
// old. A fresh one, whose write may still be under way, is kept, as are dot files with other
// names. Each deletion is logged to VeskPrefLog.log.
TEST_F(ControllerTest, TemporariesOfInterruptedWritesAreRemovedAtStart) {
  const auto makeFile = [](const QString &path, qint64 ageSeconds) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("partial");
    file.close();
    // Sets both the access and the modification time to ageSeconds in the past.
    const timespec when[2] = {{time(nullptr) - ageSeconds, 0}, {time(nullptr) - ageSeconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), when, 0), 0);
  };
  // The profiles folder must exist before a file can be made in it.
  ASSERT_TRUE(Paths::ensurePrivateDir(Paths::profilesDir()));
  const QString stalePrefs = Paths::preferencesDir() + "/.com.holVane.vesk.plist.Ab12Cd";
  const QString staleProfile = Paths::profilesDir() + "/.ButtonConfig.plist.x9Y8z7";
  const QString fresh = Paths::preferencesDir() + "/.com.holVane.vesk.plist.Qw3Er4";
  const QString notOurs = Paths::preferencesDir() + "/.notes.txt";
  makeFile(stalePrefs, 3600);
  makeFile(staleProfile, 3600);
  makeFile(fresh, 0);   // a write that may be under way
  makeFile(notOurs, 3600);
  auto controller = launch();
  EXPECT_FALSE(QFile::exists(stalePrefs));
  EXPECT_FALSE(QFile::exists(staleProfile));
  EXPECT_TRUE(QFile::exists(fresh));
  EXPECT_TRUE(QFile::exists(notOurs));
  EXPECT_TRUE(logText("VeskPrefLog.log").contains(".ButtonConfig.plist.x9Y8z7"));
}

// The configuration is loaded with an unexpected element. The blocking alert that launch then
// shows is closed by a 20-ms timer, which records the alert's texts and accepts it, so that launch
// returns.
TEST_F(ControllerTest, AnInvalidSiteConfigurationIsReportedAndStartUpGoesOn) {
  QFile config(VeskAppConfiguration::configurationFilePath());
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write("<VeskConfig><CheckForUpdates>NO</CheckForUpdates><Surprise/></VeskConfig>");
  config.close();
  VeskAppConfiguration::loadParameters();
  QStringList alertTexts;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    // Acts only while a message box is the active modal widget; other ticks do nothing.
    if (auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
      alertTexts << alert->text() << alert->informativeText();
      alert->accept();
    }
  });
  closer.start(20);
  auto controller = launch();
  // Stopped before the configuration is reloaded, so no later alert gets accepted by this timer.
  closer.stop();
  VeskAppConfiguration::loadParameters();   // no file: valid again for the other tests
  EXPECT_EQ(alertTexts, (QStringList{"Vesk Configuration Error",
                                     "Vesk has not been configured correctly.\nPlease contact your IT department."}));
  ASSERT_NE(controller->bin(), nullptr);   // set-up went on to the history
  // historyIsAvailable returning a value shows that start-up reached the history set-up after the
  // alert.
  EXPECT_TRUE(controller->bin()->historyIsAvailable().has_value());
}

}  // namespace
}  // namespace vesk
