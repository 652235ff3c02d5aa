/*
 * Tests the logger that writes each enabled category's lines to a file in a private logs folder,
 * with a timestamp and a one-letter tag before every message. The fixture saves the global mask
 * gLogFlags, configures logging with default settings inside a temporary home, and restores the
 * mask after each test so a changed mask never leaks into the next one. Most tests log through
 * HVLogWithPrefix and then read the files back. They cover routing by category, per-call reading
 * of the mask, redaction, file modes, links and FIFOs in a file's place, escaping, rotation and
 * whole lines under threads. The last two tests use a standalone LogManager to check type
 * registration and path lookup.
 */
#include "log/HVLog.h"
#include "log/LogManager.h"
#include "log/LogSetup.h"
#include "platform/Paths.h"
#include "support/TableRows.h"
#include "support/TempHome.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vesk {
namespace {

// Returns an empty string when the file cannot be opened, so a missing log reads as no lines
// rather than failing here.
QString readFile(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  return QString::fromUtf8(file.readAll());
}

// Empty parts are skipped so the newline ending the last line does not count as an extra line.
QStringList linesOf(const QString &path) {
  return readFile(path).split(u'\n', Qt::SkipEmptyParts);
}

// Keeps only the permission and special bits (mask 07777), dropping the file-type bits, so a
// private file compares equal to 0600. A path that cannot be stat'ed gives 0.
unsigned modeOf(const QString &path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
    return 0;
  }
  return info.st_mode & 07777;
}

// Logging through the shared manager as the program does after start-up, into a temporary home.
class LogManagerTest : public ::testing::Test {
 protected:
  // The global mask is saved before configuring and stored back in TearDown, because several tests
  // change it and it outlives each test.
  void SetUp() override {
    mSavedFlags = gLogFlags.load();
    LogSetup::configure({});
  }
  void TearDown() override { gLogFlags.store(mSavedFlags); }

  // Names passed here are full file names, extension included, inside the logs folder.
  QString logFile(const char *name) const { return Paths::logsDir() + u'/' + QLatin1String(name); }

  test::TempHome mHome;
  std::uint32_t mSavedFlags = 0;
};

// Sharing lines go to their own file, while error and UI lines share the general file in call
// order. Each line is a millisecond timestamp, the letter, then the formatted message.
TEST_F(LogManagerTest, LinesCarryTimestampTagAndMessageInTheirCategoryFile) {
  HVLogWithPrefix(LogCategory::Sharing, "shared %s in %d s", "capture.png", 3);
  HVLogWithPrefix(LogCategory::Error, "failed: %s", "no network");
  HVLogWithPrefix(LogCategory::UI, "CC button %d", 2);

  const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )"));
  const QStringList sharing = linesOf(logFile("VeskSharingLog.log"));
  ASSERT_EQ(sharing.size(), 1);
  EXPECT_TRUE(stamp.match(sharing[0]).hasMatch()) << sharing[0].toStdString();
  EXPECT_TRUE(sharing[0].endsWith(u" S shared capture.png in 3 s")) << sharing[0].toStdString();

  const QStringList general = linesOf(logFile("Vesk.log"));
  ASSERT_EQ(general.size(), 2);
  EXPECT_TRUE(stamp.match(general[0]).hasMatch());
  EXPECT_TRUE(general[0].endsWith(u" E failed: no network"));
  EXPECT_TRUE(general[1].endsWith(u" U CC button 2"));
}

// Every bit is enabled first so all categories are written. Three rows have no file of their own
// and land in the general one, which is why each check reads only the last line.
TEST_F(LogManagerTest, EachFileCategoryHasItsOwnFile) {
  gLogFlags.store(0xFFFFFFFF);
  const struct {
    std::uint32_t category;
    const char *file;
    char letter;
  } cases[] = {{LogCategory::Bin, "OrvaneBin.log", 'C'},
               {LogCategory::RESTCall, "VeskRESTCall.log", 'R'},
               {LogCategory::Pref, "VeskPrefLog.log", 'P'},
               {LogCategory::History, "VeskHistoryLog.log", 'H'},
               {LogCategory::Sharing, "VeskSharingLog.log", 'S'},
               {LogCategory::Verbose, "Vesk.log", 'V'},
               {LogCategory::Beta, "Vesk.log", 'B'},
               {LogCategory::Normal, "Vesk.log", 'N'}};
  // The check runs after each single line because several rows share one file.
  test::forEachRow(cases, [&](const auto &c) {
    HVLogWithPrefix(c.category, "line for %c", c.letter);
    const QStringList lines = linesOf(logFile(c.file));
    ASSERT_FALSE(lines.isEmpty()) << c.file;
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(" %1 line for %1").arg(QChar(c.letter))))
        << lines.last().toStdString();
  });
}

// A change to the mask takes effect at the very next call: the second verbose line is dropped and
// sharing is never enabled, so its file is never created. A line tagged with two categories is
// written once, under the enabled one, and only to that one's file.
TEST_F(LogManagerTest, TheMaskIsReadAtEachCall) {
  gLogFlags.store(LogCategory::Error | LogCategory::Verbose);
  HVLogWithPrefix(LogCategory::Verbose, "first");
  gLogFlags.fetch_and(~LogCategory::Verbose);
  HVLogWithPrefix(LogCategory::Verbose, "second");
  HVLogWithPrefix(LogCategory::Sharing, "not enabled");
  gLogFlags.fetch_or(LogCategory::Verbose);
  HVLogWithPrefix(LogCategory::Verbose | LogCategory::Sharing, "third");

  const QStringList lines = linesOf(logFile("Vesk.log"));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].endsWith(u"V first"));
  EXPECT_TRUE(lines[1].endsWith(u"V third"));
  EXPECT_FALSE(QFile::exists(logFile("VeskSharingLog.log")));
}

// The query-string token is replaced by a marker and the password value disappears, while other
// JSON fields stay. The check covers the whole file, so neither value may appear anywhere in it.
TEST_F(LogManagerTest, SecretsNeverReachTheFile) {
  HVLogWithPrefix(LogCategory::RESTCall, "POST %s body=%s", "https://h/api?auth_token=T0KEN",
                  R"({"password":"hunter2","user":"bob"})");
  const QString text = readFile(logFile("VeskRESTCall.log"));
  EXPECT_FALSE(text.contains(u"T0KEN"));
  EXPECT_FALSE(text.contains(u"hunter2"));
  EXPECT_TRUE(text.contains(u"auth_token=<redacted>"));
  EXPECT_TRUE(text.contains(u"\"user\":\"bob\""));
}

// The folder must be 0700 and each log file 0600, checked on both the general file and a category
// file.
TEST_F(LogManagerTest, FolderAndFilesArePrivate) {
  HVLogWithPrefix(LogCategory::Error, "x");
  HVLogWithPrefix(LogCategory::Sharing, "y");
  EXPECT_EQ(modeOf(Paths::logsDir()), 0700u);
  EXPECT_EQ(modeOf(logFile("Vesk.log")), 0600u);
  EXPECT_EQ(modeOf(logFile("VeskSharingLog.log")), 0600u);
}

// Removing the folder between two lines makes the logger create it again, and the new file holds
// only the second line.
TEST_F(LogManagerTest, ARemovedFolderIsMadeAgain) {
  HVLogWithPrefix(LogCategory::Error, "before");
  ASSERT_TRUE(QDir(Paths::logsDir()).removeRecursively());
  HVLogWithPrefix(LogCategory::Error, "after");
  const QStringList lines = linesOf(logFile("Vesk.log"));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].endsWith(u"E after"));
}

// The general log's name is a symbolic link to a file that does not exist, so a logger that
// followed it would create the target.
TEST_F(LogManagerTest, ALinkInPlaceOfALogFileIsNotFollowed) {
  ASSERT_TRUE(Paths::ensurePrivateDir(Paths::logsDir()));
  const QString target = mHome.file(QStringLiteral("elsewhere.txt"));
  ASSERT_TRUE(QFile::link(target, logFile("Vesk.log")));
  HVLogWithPrefix(LogCategory::Error, "must not land in the link target");
  EXPECT_FALSE(QFile::exists(target));
}

// A FIFO in a log file's place: a blocking open would wait for a reader at every line, at start
// too. Logging never waits on it and never writes into it, whether someone reads it or not.
TEST_F(LogManagerTest, AFifoInPlaceOfALogFileIsNeitherWaitedOnNorWrittenTo) {
  ASSERT_TRUE(Paths::ensurePrivateDir(Paths::logsDir()));
  const QByteArray fifo = QFile::encodeName(logFile("Vesk.log"));
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  std::atomic<bool> logged = false;
  std::jthread writer([&] {
    HVLogWithPrefix(LogCategory::Error, "without a reader");
    logged = true;
  });
  // The line is logged on another thread so that a blocking open hangs that thread and not the
  // test. Ten seconds is the limit for counting the call as prompt.
  const bool promptly = test::waitUntil([&] { return logged.load(); }, 10000);
  if (!promptly) {
    // Lets the waiting open go on, so the test ends.
    const int release = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    writer.join();
    ::close(release);
  }
  EXPECT_TRUE(promptly) << "the log waited on the FIFO";
  writer.join();

  // A nonblocking reader now exists, so opening the FIFO for writing would succeed. A read result
  // of 0 or less shows that no byte arrived.
  const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  HVLogWithPrefix(LogCategory::Error, "with a reader");
  char byte = 0;
  EXPECT_LE(::read(reader, &byte, 1), 0) << "a line went into the FIFO";
  ::close(reader);
}

// Control characters in a logged value are written as visible escapes such as \n and \r, so the
// value cannot start a new line. A newline ending the format is dropped rather than producing an
// empty line, so two calls give exactly two lines.
TEST_F(LogManagerTest, ALoggedValueCannotStartALineOfItsOwn) {
  // A name from a server or a file, logged as it came.
  const char *hostile = "photo.png\n2026-01-01 00:00:00.000 E forged line\r\x1b[2Jx\xe2\x80\xa8y";
  HVLogWithPrefix(LogCategory::Error, "uploaded %s", hostile);
  HVLogWithPrefix(LogCategory::Error, "ends its own line\n");
  const QStringList lines = linesOf(logFile("Vesk.log"));
  ASSERT_EQ(lines.size(), 2) << qPrintable(lines.join(u'|'));
  EXPECT_TRUE(lines[0].endsWith(
      QStringLiteral(R"(E uploaded photo.png\n2026-01-01 00:00:00.000 E forged line\r\x1b[2Jx\u2028y)")))
      << qPrintable(lines[0]);
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral("E ends its own line"))) << qPrintable(lines[1]);
}

// Each message is a quarter of the limit, so ten rounds fill about two and a half files. The
// current file ends with round 9 and the single rotated copy holds round 7. Only one copy is kept,
// so exactly two files match, and the mode is still 0600 after rotation.
TEST_F(LogManagerTest, AFullLogIsRotatedOnce) {
  const QString log = logFile("VeskSharingLog.log");
  const QByteArray filler(LogManager::kMaxLogFileBytes / 4, 'f');
  for (int round = 0; round < 10; ++round) {
    HVLogWithPrefix(LogCategory::Sharing, "round %d %s", round, filler.constData());
  }
  EXPECT_LE(QFileInfo(log).size(), LogManager::kMaxLogFileBytes);
  EXPECT_LE(QFileInfo(log + ".1").size(), LogManager::kMaxLogFileBytes);
  EXPECT_TRUE(readFile(log).contains("round 9 "));
  EXPECT_TRUE(readFile(log + ".1").contains("round 7 "));
  EXPECT_EQ(QDir(Paths::logsDir()).entryList({"VeskSharingLog*"}, QDir::Files).size(), 2);
  EXPECT_EQ(modeOf(log), 0600u);
}

// Eight threads write 200 lines each at once. The inner block joins every jthread on leaving,
// before the file is read. Each line must match the whole pattern and each thread must count
// exactly 200 lines, so no line is split, merged or lost.
TEST_F(LogManagerTest, ConcurrentLinesStayWhole) {
  constexpr int kThreads = 8;
  constexpr int kLines = 200;
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t] {
        for (int i = 0; i < kLines; ++i) {
          HVLogWithPrefix(LogCategory::Sharing, "thread %d line %d %s", t, i,
                          "................................................................");
        }
      });
    }
  }
  const QStringList lines = linesOf(logFile("VeskSharingLog.log"));
  ASSERT_EQ(lines.size(), kThreads * kLines);
  const QRegularExpression whole(QStringLiteral(
      R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} S thread \d line \d+ \.{64}$)"));
  std::vector<int> perThread(kThreads, 0);
  for (const QString &line : lines) {
    const QRegularExpressionMatch m = whole.match(line);
    ASSERT_TRUE(m.hasMatch()) << line.toStdString();
    // Split on spaces, field 4 is the thread number: date, time, letter, the word thread, then the
    // number.
    ++perThread[line.section(u' ', 4, 4).toInt()];
  }
  for (int count : perThread) {
    EXPECT_EQ(count, kLines);
  }
}

// Registering bit 0x10 again replaces its letter, type id and file name at its first position, so
// three types remain, in the order error, REST, normal.
TEST(LogManager, TypesKeepRegistrationOrderAndAKnownBitIsReplacedInPlace) {
  LogManager manager;
  manager.setupLogType(0x1, QStringLiteral("errorLog"), 'E');
  manager.setupLogType(0x10, QStringLiteral("restLog"), 'R', QStringLiteral("Rest"));
  manager.setupLogType(0x2, QStringLiteral("normalLog"), 'N');
  manager.setupLogType(0x10, QStringLiteral("RESTCallLog"), 'Q', QStringLiteral("VeskRESTCall"));

  const QList<LogManager::LogType> types = manager.logTypes();
  ASSERT_EQ(types.size(), 3);
  EXPECT_EQ(types[0].typeId, u"errorLog");
  EXPECT_EQ(types[1].typeId, u"RESTCallLog");
  EXPECT_EQ(types[1].letter, 'Q');
  EXPECT_EQ(types[1].fileName, u"VeskRESTCall");
  EXPECT_EQ(types[2].typeId, u"normalLog");
}

// A type without a file name of its own uses the default log name, which setDefaultLogName
// changes. A mask with several bits (0x11) resolves to the first registered type that matches. An
// unregistered bit (0x8000) falls back to the default name.
TEST(LogManager, FilePathsFollowTheDefaultNameAndTheLogsFolder) {
  test::TempHome home;
  LogManager manager;
  manager.setupLogType(0x1, QStringLiteral("errorLog"), 'E');
  manager.setupLogType(0x10, QStringLiteral("RESTCallLog"), 'R', QStringLiteral("VeskRESTCall"));
  EXPECT_EQ(LogManager::defaultLogPath(), home.path() + QStringLiteral("/state/vesk/logs"));
  EXPECT_EQ(manager.logFilePath(0x1), LogManager::defaultLogPath() + QStringLiteral("/Vesk.log"));
  manager.setDefaultLogName(QStringLiteral("Other"));
  EXPECT_EQ(manager.logFilePath(0x1), LogManager::defaultLogPath() + QStringLiteral("/Other.log"));
  EXPECT_EQ(manager.logFilePath(0x11),
            LogManager::defaultLogPath() + QStringLiteral("/Other.log"));   // first registered
  EXPECT_EQ(manager.logFilePath(0x10),
            LogManager::defaultLogPath() + QStringLiteral("/VeskRESTCall.log"));
  EXPECT_EQ(manager.logFilePath(0x8000),
            LogManager::defaultLogPath() + QStringLiteral("/Other.log"));
}

}  // namespace
}  // namespace vesk
