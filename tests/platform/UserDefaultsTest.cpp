/*
 * Checks a key-value preferences store kept in a property-list file. Typed getters coerce whatever
 * value is stored, and registered defaults lie beneath written values without ever being saved.
 * synchronize() writes only when something changed, produces a private file and reports failure. A
 * file that cannot be parsed is moved to a ".corrupt" name, while read errors that have nothing to
 * do with the contents leave the file where it is. Links are written through to their targets,
 * changes emit didChange, and concurrent threads lose no writes.
 */
#include "platform/UserDefaults.h"

#include "platform/Paths.h"
#include "platform/PlatformLog.h"
#include "platform/PropertyList.h"
#include "support/TableRows.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace vesk;

namespace {

// Each test gets its own temporary folder, and mPath starts out with no file behind it until
// something writes one.
class UserDefaultsTest : public ::testing::Test {
 protected:
  // mDir must be declared before mPath, because members are built in declaration order and mPath's
  // initializer calls mDir.filePath.
  QTemporaryDir mDir;
  QString mPath = mDir.filePath("com.holVane.vesk.plist");

  // Reads the file back through PropertyList rather than through the store, so the test sees what
  // actually reached the disk. If the read fails, the test fails and an empty map is returned.
  QVariantMap fileContents() const {
    auto value = PropertyList::readFile(mPath);
    EXPECT_TRUE(value) << (value ? "" : qPrintable(value.error()));
    return value.value_or(QVariant()).toMap();
  }

  // Plants bytes with no checks at all, so a test can hand the store a file it must cope with. The
  // ASSERT only returns from this helper, not from the test.
  void writeRaw(const QByteArray &bytes) const {
    QFile file(mPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
};

// One stored value and the result expected from each of the four typed getters.
struct CoercionCase {
  const char *name;
  QVariant stored;
  QString asString;
  qint64 asInteger;
  double asDouble;
  bool asBool;
};

TEST_F(UserDefaultsTest, TypedReadsCoerceNumbersStringsAndBooleans) {
  // The text "3.75" reads as the integer 3, truncated, and as the double 3.75. "YES" reads as true
  // but as the integer 0. A dictionary and data give an empty string, zero and false.
  const CoercionCase cases[] = {
      {"YES", QString("YES"), "YES", 0, 0.0, true},
      {"yes lower case", QString("yes"), "yes", 0, 0.0, true},
      {"true", QString("true"), "true", 0, 0.0, true},
      {"NO", QString("NO"), "NO", 0, 0.0, false},
      {"one as text", QString("1"), "1", 1, 1.0, true},
      {"zero as text", QString("0"), "0", 0, 0.0, false},
      {"number text", QString(" 42 "), " 42 ", 42, 42.0, true},
      {"negative text", QString("-7"), "-7", -7, -7.0, true},
      {"fraction text", QString("3.75"), "3.75", 3, 3.75, true},
      {"words", QString("hello"), "hello", 0, 0.0, false},
      {"integer", qint64(18), "18", 18, 18.0, true},
      {"zero", 0, "0", 0, 0.0, false},
      {"negative integer", -3, "-3", -3, -3.0, true},
      {"real", 2.5, "2.5", 2, 2.5, true},
      {"true bool", true, "1", 1, 1.0, true},
      {"false bool", false, "0", 0, 0.0, false},
      {"dictionary", QVariantMap{{"a", 1}}, "", 0, 0.0, false},
      {"data", QByteArray("1"), "", 0, 0.0, false},
  };
  // One store serves every row, and each setObject replaces "key", so no row sees the value of the
  // row before it.
  UserDefaults defaults(mPath);
  for (const CoercionCase &c : cases) {
    SCOPED_TRACE(c.name);
    defaults.setObject(c.stored, "key");
    EXPECT_EQ(defaults.stringForKey("key"), c.asString);
    EXPECT_EQ(defaults.integerForKey("key"), c.asInteger);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey("key"), c.asDouble);
    EXPECT_EQ(defaults.boolForKey("key"), c.asBool);
  }
}

TEST_F(UserDefaultsTest, RealsOutsideTheIntegerRangeReadAsTheNearestInteger) {
  // Reals outside the qint64 range clamp to its limits, NaN reads as 0, and the text "-2.9"
  // truncates toward zero to -2.
  const std::pair<QVariant, qint64> cases[] = {
      {1e300, std::numeric_limits<qint64>::max()},
      {-1e300, std::numeric_limits<qint64>::min()},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<qint64>::max()},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {QString("1e30"), std::numeric_limits<qint64>::max()},
      {QString("-2.9"), -2},
  };
  UserDefaults defaults(mPath);
  for (const auto &[stored, expected] : cases) {
    defaults.setObject(stored, "key");
    EXPECT_EQ(defaults.integerForKey("key"), expected) << stored.toString().toStdString();
  }
}

TEST_F(UserDefaultsTest, MissingKeysReadAsEmptyValues) {
  UserDefaults defaults(mPath);
  EXPECT_FALSE(defaults.objectForKey("none").isValid());
  EXPECT_EQ(defaults.stringForKey("none"), QString());
  EXPECT_EQ(defaults.integerForKey("none"), 0);
  EXPECT_FALSE(defaults.boolForKey("none"));
  EXPECT_TRUE(defaults.dictionaryForKey("none").isEmpty());
  EXPECT_TRUE(defaults.arrayForKey("none").isEmpty());
  EXPECT_TRUE(defaults.dataForKey("none").isEmpty());
}

// Registered values answer typed reads but are invisible to persistentObjectForKey. Only the keys
// set explicitly reach the file, so UseStatusMenuLauncher never shows up there.
TEST_F(UserDefaultsTest, RegisteredValuesAreReadButNeverWritten) {
  UserDefaults defaults(mPath);
  defaults.registerDefaults({{"HotKeyCaptureFlags", 0x120000}, {"HotKeyCaptureCode", 18}, {"UseStatusMenuLauncher", false}});
  EXPECT_EQ(defaults.integerForKey("HotKeyCaptureFlags"), 0x120000);
  EXPECT_FALSE(defaults.persistentObjectForKey("HotKeyCaptureFlags").isValid());

  defaults.setInteger(0x140000, "HotKeyCaptureFlags");
  defaults.setString("Vesk", "FeedbackName");
  EXPECT_EQ(defaults.integerForKey("HotKeyCaptureFlags"), 0x140000);
  ASSERT_TRUE(defaults.synchronize());

  const QVariantMap written = fileContents();
  // Integers come back from the file as qint64.
  EXPECT_EQ(written, (QVariantMap{{"HotKeyCaptureFlags", qint64(0x140000)}, {"FeedbackName", "Vesk"}}));

  // Removing the written value uncovers the registered one again.
  defaults.removeObjectForKey("HotKeyCaptureFlags");
  EXPECT_EQ(defaults.integerForKey("HotKeyCaptureFlags"), 0x120000);
  ASSERT_TRUE(defaults.synchronize());
  // The removal is saved as well, so the file loses the key too.
  EXPECT_FALSE(fileContents().contains("HotKeyCaptureFlags"));
}

// The type is compared on its own so that a value which comes back with a different type is
// reported as such.
TEST_F(UserDefaultsTest, WrittenValuesSurviveAReopenWithTheirTypes) {
  const QVariantMap values{{"LaunchCount", qint64(3)},
                           {"AutoHideToasts", true},
                           {"PrefFormat", qint64(2)},
                           {"Scale", 1.5},
                           {"MarketingManifestURL", "https://example.invalid/m.json"},
                           {"colorSettings", QByteArray("\x01\x02", 2)},
                           {"Nested", QVariantMap{{"list", QVariantList{qint64(1), "two"}}}}};
  {
    // The first store is closed before the reopen, so the second one sees only what reached the
    // file.
    UserDefaults defaults(mPath);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
      defaults.setObject(it.value(), it.key());
    }
    ASSERT_TRUE(defaults.synchronize());
  }
  UserDefaults reopened(mPath);
  for (auto it = values.cbegin(); it != values.cend(); ++it) {
    SCOPED_TRACE(qPrintable(it.key()));
    const QVariant back = reopened.objectForKey(it.key());
    EXPECT_EQ(back.typeId(), it.value().typeId());
    EXPECT_EQ(back, it.value());
  }
}

TEST_F(UserDefaultsTest, SynchronizeWritesAPrivateFileAndLeavesNoTemporaryFiles) {
  UserDefaults defaults(mPath);
  // With no change there is nothing to write, and the call succeeds without creating a file.
  EXPECT_TRUE(defaults.synchronize());   // nothing changed, nothing written
  EXPECT_FALSE(QFileInfo::exists(mPath));

  defaults.setBool(true, "NotFirstShare");
  ASSERT_TRUE(defaults.synchronize());
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(mPath).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Hidden files are listed as well, so a leftover temporary file with a dot name would show up.
  EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"com.holVane.vesk.plist"});
  QFile file(mPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith("<?xml"));
}

// A plain file stands where the folder should be, so the write cannot succeed.
TEST_F(UserDefaultsTest, AFailedWriteIsReportedAndRetriedLater) {
  const QString blocker = mDir.filePath("not-a-folder");
  QFile file(blocker);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  UserDefaults defaults(blocker + "/prefs.plist");
  defaults.setInteger(1, "LaunchCount");
  EXPECT_FALSE(defaults.synchronize());
  // The change stays pending after the failure, so a later synchronize tries again.
  EXPECT_FALSE(defaults.synchronize());   // still unsaved, so still failing rather than claiming success
}

TEST_F(UserDefaultsTest, AnUnreadableFileIsKeptAsideAndTheDefaultsStartFresh) {
  auto binary = PropertyList::toData(QVariantMap{{"LaunchCount", 4}}, PlistFormat::Binary);
  ASSERT_TRUE(binary);
  const struct {
    const char *name;
    QByteArray bytes;
  } cases[] = {
      {"garbage", QByteArray("this is not a property list")},
      {"truncated binary", binary->left(binary->size() - 10)},
      {"root is not a dictionary", QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer></array></plist>")},
      {"empty", QByteArray()},
      // Refused before it is parsed, like a file nested too deeply.
      {"larger than a property list may be",
       "<plist><dict><key>a</key><string>" + QByteArray(PropertyList::kMaxFileBytes, 'x') +
           "</string></dict></plist>"},
  };
  // The copy from the previous row is deleted, so the ".corrupt" file checked belongs to this row.
  test::forEachRow(cases, [&](const auto &c) {
    QFile::remove(mPath + ".corrupt");
    writeRaw(c.bytes);
    UserDefaults defaults(mPath);
    defaults.registerDefaults({{"LaunchCount", 0}});
    EXPECT_EQ(defaults.integerForKey("LaunchCount"), 0);
    // The unreadable file is moved, not copied, and the copy holds its bytes unchanged.
    EXPECT_FALSE(QFileInfo::exists(mPath));
    QFile aside(mPath + ".corrupt");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), c.bytes);

    // Once the file is moved aside, the next save writes a fresh file at the original path.
    defaults.setInteger(1, "LaunchCount");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(fileContents(), (QVariantMap{{"LaunchCount", qint64(1)}}));
  });
}

TEST_F(UserDefaultsTest, AnUnreadableFileThatCannotBeKeptAsideIsNeverOverwritten) {
  writeRaw("garbage");
  // Every name a kept copy may take is already used by an earlier one.
  for (int n = 0; n < 1000; ++n) {
    // n = 0 gives the bare ".corrupt" name, and 1 to 999 give ".corrupt-1" through ".corrupt-999".
    QFile earlier(mPath + ".corrupt" + (n ? QString("-%1").arg(n) : QString()));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
  }
  UserDefaults defaults(mPath);
  defaults.setInteger(1, "LaunchCount");
  // With nowhere to move the old file, the save fails instead of replacing it.
  EXPECT_FALSE(defaults.synchronize());
  QFile file(mPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("garbage"));
}

TEST_F(UserDefaultsTest, ReadErrorsOtherThanParseErrorsLeaveTheFileAlone) {
  // Reading fails for a reason that says nothing about the contents: the file is neither kept
  // aside nor written over, the program runs on the defaults and the problem is reported.
  const struct {
    const char *name;
    // Builds the obstacle at the given path before the store opens it.
    std::function<void(const QString &)> make;
  } cases[] = {
      {"a folder in its place", [](const QString &path) { ASSERT_TRUE(QDir().mkdir(path)); }},
      {"a pipe in its place", [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
  };
  test::forEachRow(cases, [&](const auto &c) {
    QTemporaryDir dir;
    const QString path = dir.filePath("com.holVane.vesk.plist");
    c.make(path);
    QStringList reported;
    PlatformLog::setSink([](PlatformLog::Topic, const QString &) {});   // drops earlier reports
    PlatformLog::setSink([&](PlatformLog::Topic topic, const QString &message) {
      if (topic == PlatformLog::Topic::Preferences) reported << message;
    });
    UserDefaults defaults(path);
    // The sink is reset right after the load, because the logging lambda holds a reference to this
    // row's local list.
    PlatformLog::setSink(nullptr);
    EXPECT_EQ(defaults.loadProblem(), UserDefaults::Problem::ReadFailed);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.first().contains(path)) << qPrintable(reported.first());
    defaults.registerDefaults({{"LaunchCount", 0}});
    EXPECT_EQ(defaults.integerForKey("LaunchCount"), 0);
    defaults.setInteger(5, "LaunchCount");
    EXPECT_EQ(defaults.integerForKey("LaunchCount"), 5);   // kept in memory
    EXPECT_FALSE(defaults.synchronize());
    // The listing includes system entries, so the pipe counts; a single entry shows that no
    // ".corrupt" copy and no temporary file was made.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"com.holVane.vesk.plist"});
    EXPECT_FALSE(QFileInfo(path).isFile());   // still the folder or the pipe
  });
}

TEST_F(UserDefaultsTest, ProblemsAreSignalledAndReported) {
  writeRaw("garbage");
  UserDefaults keptAside(mPath);
  EXPECT_EQ(keptAside.loadProblem(), UserDefaults::Problem::KeptAside);
  // For a file moved aside, the problem text is the path of the copy.
  EXPECT_EQ(keptAside.loadProblemText(), mPath + ".corrupt");

  UserDefaults unwritable(mDir.filePath("missing-folder/prefs.plist"));
  // A missing parent folder is no load problem, since there is simply nothing to read. The trouble
  // appears only at write time.
  EXPECT_EQ(unwritable.loadProblem(), UserDefaults::Problem::None);
  QSignalSpy problems(&unwritable, &UserDefaults::problemOccurred);
  QStringList reported;
  PlatformLog::setSink([](PlatformLog::Topic, const QString &) {});   // drops earlier reports
  PlatformLog::setSink([&](PlatformLog::Topic topic, const QString &message) {
    if (topic == PlatformLog::Topic::Preferences) reported << message;
  });
  unwritable.setInteger(1, "LaunchCount");
  EXPECT_FALSE(unwritable.synchronize());
  PlatformLog::setSink(nullptr);
  // A single failed save gives exactly one signal, carrying WriteFailed, and one report.
  ASSERT_EQ(problems.count(), 1);
  EXPECT_EQ(problems.first().at(0).value<UserDefaults::Problem>(), UserDefaults::Problem::WriteFailed);
  ASSERT_EQ(reported.size(), 1);
  EXPECT_TRUE(reported.first().contains("cannot write the preferences")) << qPrintable(reported.first());
}

TEST_F(UserDefaultsTest, ALinkedFileIsWrittenThroughToItsTarget) {
  const QString elsewhere = mDir.filePath("dotfiles");
  ASSERT_TRUE(QDir().mkdir(elsewhere));
  const QString target = elsewhere + "/vesk.plist";
  ASSERT_TRUE(PropertyList::writeFile(target, QVariantMap{{"LaunchCount", 3}}, PlistFormat::Xml));
  ASSERT_TRUE(QFile::link(target, mPath));
  {
    UserDefaults defaults(mPath);
    EXPECT_EQ(defaults.integerForKey("LaunchCount"), 3);
    defaults.setInteger(4, "LaunchCount");
    ASSERT_TRUE(defaults.synchronize());
  }
  // The link itself stays a link, and the data goes into its target.
  EXPECT_TRUE(QFileInfo(mPath).isSymLink());
  EXPECT_EQ(PropertyList::readFile(target).value_or(QVariant()).toMap().value("LaunchCount").toInt(), 4);

  // A link whose target does not exist yet: the target is created.
  QFile::remove(target);
  {
    UserDefaults defaults(mPath);
    defaults.setInteger(1, "LaunchCount");
    ASSERT_TRUE(defaults.synchronize());
  }
  EXPECT_TRUE(QFileInfo(mPath).isSymLink());
  EXPECT_EQ(PropertyList::readFile(target).value_or(QVariant()).toMap().value("LaunchCount").toInt(), 1);
}

TEST_F(UserDefaultsTest, ChangesAreSignalledAndValuesAPlistCannotHoldAreRefused) {
  UserDefaults defaults(mPath);
  QSignalSpy spy(&defaults, &UserDefaults::didChange);
  defaults.setInteger(1, "a");
  defaults.setObject(QVariant(), "a");    // removes
  defaults.removeObjectForKey("never-set");
  // Both setInteger and the setObject with an empty value, which removes the key, emit a signal.
  // Removing a key that was never set emits nothing.
  EXPECT_EQ(spy.count(), 2);
  EXPECT_FALSE(defaults.objectForKey("a").isValid());

  // QPoint is not a type a property list can hold, so it is dropped with no signal.
  defaults.setObject(QPoint(1, 2), "where");
  EXPECT_EQ(spy.count(), 2);
  EXPECT_FALSE(defaults.objectForKey("where").isValid());
}

// Eight threads each write 200 distinct keys, 1600 in all, while reading the keys of the next
// thread. Each also saves at i = 0, 50, 100 and 150, so writes and file saves overlap.
TEST_F(UserDefaultsTest, ConcurrentWritersAndReadersLoseNothing) {
  UserDefaults defaults(mPath);
  constexpr int kThreads = 8;
  constexpr int kKeysEach = 200;
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&defaults, t] {
        for (int i = 0; i < kKeysEach; ++i) {
          const QString key = QStringLiteral("k%1-%2").arg(t).arg(i);
          defaults.setInteger(i, key);
          (void)defaults.integerForKey(QStringLiteral("k%1-%2").arg((t + 1) % kThreads).arg(i));
          if (i % 50 == 0) {
            defaults.synchronize();
          }
        }
      });
    }
  }
  // The threads are joined when their vector goes out of scope, so every write has happened before
  // this final save.
  ASSERT_TRUE(defaults.synchronize());
  const QVariantMap written = fileContents();
  EXPECT_EQ(written.size(), kThreads * kKeysEach);
  EXPECT_EQ(written.value("k7-199").toLongLong(), 199);
}

// TempHome moves the home folder, so standard() builds its path under the temporary home.
TEST(UserDefaultsStandard, LivesInThePrivatePreferencesFolder) {
  test::TempHome home;
  UserDefaults &defaults = UserDefaults::standard();
  EXPECT_EQ(defaults.filePath(), home.path() + "/config/vesk/com.holVane.vesk.plist");
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(Paths::preferencesDir()).constData(), &info), 0);
  // The preferences folder is created for the owner only.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
