#include "platform/AtomicFile.h"
#include "platform/DiskFlusher.h"
#include "platform/PlatformLog.h"
#include "support/TableRows.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vesk;

namespace {

// Collects the error reports made while it lives.
class ErrorReports {
 public:
  ErrorReports() {
    PlatformLog::setSink([](PlatformLog::Topic, const QString &) {});  // drops earlier reports
    PlatformLog::setSink([this](PlatformLog::Topic topic, const QString &message) {
      if (topic == PlatformLog::Topic::Error) mReported << message;
    });
  }
  ~ErrorReports() { PlatformLog::setSink(nullptr); }
  QStringList reported() const { return mReported; }

 private:
  QStringList mReported;
};

// What is in the file's place when its turn to be flushed comes: only something that cannot be
// flushed is reported, and nothing holds up the flushes queued behind it.
TEST(DiskFlusherTest, ReportsOnlyWhatCannotBeFlushedAndNeverBlocks) {
  const struct {
    const char *name;
    void (*make)(const QString &path, const QString &folder);
    bool reported;
  } cases[] = {
      {"the file written", [](const QString &, const QString &) {}, false},
      {"nothing: removed since",
       [](const QString &path, const QString &) { ASSERT_TRUE(QFile::remove(path)); }, false},
      {"a link",
       [](const QString &path, const QString &folder) {
         ASSERT_TRUE(QFile::remove(path));
         ASSERT_TRUE(QFile::link(folder + "/elsewhere", path));
       },
       false},
      {"a pipe",
       [](const QString &path, const QString &) {
         ASSERT_TRUE(QFile::remove(path));
         ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
       },
       true},
  };
  test::forEachRow(cases, [&](const auto &c) {
    QTemporaryDir dir;
    const QString path = dir.filePath("com.holVane.vesk.plist");
    ASSERT_TRUE(AtomicFile::write(path, "<plist/>"));
    c.make(path, dir.path());
    ErrorReports reports;
    DiskFlusher flusher;
    flusher.flushLater(path);
    flusher.flushLater(dir.filePath("last.plist"));  // behind it, and removed: no report
    flusher.waitUntilFlushed();
    ASSERT_EQ(reports.reported().size(), c.reported ? 1 : 0)
        << qPrintable(reports.reported().join('\n'));
    if (c.reported) {
      EXPECT_TRUE(reports.reported().first().contains(path));
    }
  });
}

// The end of the program flushes what is still queued rather than dropping it.
TEST(DiskFlusherTest, TheDestructorFlushesWhatIsQueued) {
  QTemporaryDir dir;
  const QString unflushable = dir.filePath("pipe");
  ASSERT_EQ(::mkfifo(QFile::encodeName(unflushable).constData(), 0600), 0);
  ErrorReports reports;
  {
    DiskFlusher flusher;
    for (int i = 0; i < 20; ++i) {
      const QString path = dir.filePath(QString("profile%1.plist").arg(i));
      ASSERT_TRUE(AtomicFile::write(path, "<plist/>", 0600, AtomicFile::Flush::InBackground));
      flusher.flushLater(path);
    }
    flusher.flushLater(unflushable);  // last: its report shows the queue was emptied
  }
  ASSERT_EQ(reports.reported().size(), 1);
  EXPECT_TRUE(reports.reported().first().contains(unflushable));
}

}  // namespace
