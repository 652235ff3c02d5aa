/*
 * Tests the low-level POSIX helpers. FileDescriptor is a single owner of a descriptor;
 * FileUtilities writes every byte, formats errno text, renames and copies without replacing
 * anything, and reads the umask. PlatformLog holds reports until a sink is set. The tests use real
 * pipes, temporary folders and links, and inspect the filesystem afterwards rather than trusting
 * return values alone. PlatformLog keeps global state, so the test that uses it clears that state
 * first with startWithoutSink and again before its second part.
 */
#include "platform/FileUtilities.h"
#include "platform/PlatformLog.h"
#include "support/FolderContents.h"
#include "support/TableRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

using namespace vesk;

namespace {

// Replaces the file's contents with bytes; the ASSERT only returns from this helper.
void writeFile(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Drops whatever earlier tests reported, so a test sees only its own reports.
void startWithoutSink() {
  // Setting a sink hands it every report held so far, so a sink that does nothing consumes them.
  // Removing it afterwards makes later reports be held again.
  PlatformLog::setSink([](PlatformLog::Topic, const QString &) {});
  PlatformLog::setSink(nullptr);
}

// F_GETFD fails on a number that is not an open descriptor, so this tells whether the number is
// still open.
bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(FileDescriptor, ClosesOnceWhenDroppedMovedOrReset) {
  int fds[2] = {-1, -1};
  ASSERT_EQ(::pipe(fds), 0);
  {
    FileDescriptor reader(fds[0]);
    FileDescriptor moved(std::move(reader));
    // After the move the source holds nothing. The descriptor stays open because only the new
    // owner will close it.
    EXPECT_FALSE(reader.isValid());
    EXPECT_TRUE(isOpen(fds[0]));
    moved.reset(fds[1]);
    // reset closes the descriptor held before and takes the new one.
    EXPECT_FALSE(isOpen(fds[0]));
    EXPECT_TRUE(isOpen(fds[1]));
  }
  // Leaving the scope closes what moved held, which is the second end of the pipe.
  EXPECT_FALSE(isOpen(fds[1]));

  ASSERT_EQ(::pipe(fds), 0);
  FileDescriptor kept(fds[0]);
  // release gives back the number and drops ownership, so close finds nothing and returns 0. The
  // test then closes both ends of the pipe itself.
  const int released = kept.release();
  EXPECT_EQ(kept.close(), 0);   // nothing left to close
  EXPECT_TRUE(isOpen(released));
  ::close(released);
  ::close(fds[1]);
}

TEST(FileUtilities, WriteAllWritesEveryByteAndReportsFailure) {
  QTemporaryDir dir;
  const QString path = dir.filePath("out");
  // Over five MiB with an odd tail, so the whole buffer must reach the file, not only a first
  // piece.
  const QByteArray large(5 * 1024 * 1024 + 7, 'q');
  {
    // The scope closes the file before its contents are read back.
    const FileDescriptor file(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT, 0600));
    ASSERT_TRUE(file);
    EXPECT_TRUE(FileUtilities::writeAll(file.get(), large));
  }
  EXPECT_EQ(test::fileContents(path), large);

  const FileDescriptor readOnly(::open(QFile::encodeName(path).constData(), O_RDONLY));
  // errno is cleared first, so an EBADF afterwards can only come from writeAll failing on the
  // read-only descriptor and leaving errno set.
  errno = 0;
  EXPECT_FALSE(FileUtilities::writeAll(readOnly.get(), QByteArrayView("x")));
  EXPECT_EQ(errno, EBADF);
}

TEST(FileUtilities, ErrnoTextNamesWhatFailedAndWhy) {
  // The text is the locale's strerror message. With a path it is prefixed as "path: ".
  EXPECT_EQ(FileUtilities::errnoText(ENOENT), QString::fromLocal8Bit(std::strerror(ENOENT)));
  EXPECT_EQ(FileUtilities::errnoText(QStringLiteral("/x/y"), EACCES),
            QStringLiteral("/x/y: ") + QString::fromLocal8Bit(std::strerror(EACCES)));
}

TEST(FileUtilities, RenameNoReplaceNeverReplacesAFileOrALink) {
  QTemporaryDir dir;
  const QString from = dir.filePath("new");
  const QString taken = dir.filePath("taken");
  const QString dangling = dir.filePath("dangling");
  writeFile(from, "new contents");
  writeFile(taken, "old contents");
  ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dangling));

  // Both a regular file and a dangling link count as taken. A check that followed links would see
  // the dangling one as free and create its target.
  test::forEachRow({taken, dangling}, [&](const QString &target) {
    const auto refused = FileUtilities::renameNoReplace(from, target);
    ASSERT_FALSE(refused) << qPrintable(target);
    EXPECT_EQ(refused.error(), std::errc::file_exists);
  });
  EXPECT_EQ(test::fileContents(taken), "old contents");
  EXPECT_TRUE(QFileInfo(dangling).isSymLink());
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere")));   // the link was not followed

  // Success converts to true. The source name is gone afterwards, since this is a rename and not a
  // copy.
  ASSERT_TRUE(FileUtilities::renameNoReplace(from, dir.filePath("free")));
  EXPECT_FALSE(QFileInfo::exists(from));
  EXPECT_EQ(test::fileContents(dir.filePath("free")), "new contents");

  const auto missing = FileUtilities::renameNoReplace(dir.filePath("gone"), dir.filePath("other"));
  ASSERT_FALSE(missing);
  // A missing source is reported as no_such_file_or_directory rather than file_exists.
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
}

QStringList entriesOf(const QString &folder) {
  // Lists every entry, hidden and system ones included, without . and .., so a leftover temporary
  // file of any name would show up.
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

TEST(FileUtilities, CopyNoReplaceCopiesWholeInChunksWithTheModeGiven) {
  QTemporaryDir dir;
  const QString source = dir.filePath("source.mov");
  // The file is 2 MiB plus 21 bytes, so copying in 1 MiB chunks gives three progress reports: 1
  // MiB, 2 MiB, then all of it. The NUL inside checks that bytes are copied and not text.
  const QByteArray bytes = QByteArray(2 * 1024 * 1024 + 17, 'm') + QByteArray("\0end", 4);
  writeFile(source, bytes);
  std::vector<std::pair<qint64, qint64>> progress;
  const auto copied = FileUtilities::copyNoReplace(
      source, dir.filePath("copy.mov"),
      [&](qint64 done, qint64 total) {
        progress.emplace_back(done, total);
        // Returning true lets the copy go on; the second test returns false to cancel it.
        return true;
      },
      0640);
  ASSERT_TRUE(copied) << qPrintable(copied.error().description);
  EXPECT_EQ(test::fileContents(dir.filePath("copy.mov")), bytes);
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("copy.mov")).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  ASSERT_EQ(progress.size(), 3u);  // 1 MiB chunks
  // The last report has done equal to total, both the full byte count.
  EXPECT_EQ(progress.back(), std::make_pair(qint64(bytes.size()), qint64(bytes.size())));
  // Only the two files remain, so any temporary name the copy wrote through is gone.
  EXPECT_EQ(entriesOf(dir.path()), (QStringList{"copy.mov", "source.mov"}));
}

TEST(FileUtilities, CopyNoReplaceNeverReplacesAndLeavesNoTemporaryBehind) {
  QTemporaryDir dir;
  const QString source = dir.filePath("source");
  const QString taken = dir.filePath("taken");
  const QString dangling = dir.filePath("dangling");
  writeFile(source, QByteArray(3 * 1024 * 1024, 's'));
  writeFile(taken, "old contents");
  ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dangling));
  // A snapshot of the folder, compared at the end to show that no failing copy left anything
  // behind.
  const QStringList before = entriesOf(dir.path());

  test::forEachRow({taken, dangling}, [&](const QString &target) {
    const auto refused = FileUtilities::copyNoReplace(source, target);
    ASSERT_FALSE(refused) << qPrintable(target);
    EXPECT_EQ(refused.error().kind, FileUtilities::CopyError::Kind::TargetExists);
    // The description begins with the target path, so the message names what was refused.
    EXPECT_TRUE(refused.error().description.startsWith(target)) << qPrintable(refused.error().description);
  });
  EXPECT_EQ(test::fileContents(taken), "old contents");
  // The dangling link was not followed to create its target.
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere")));

  // A cancel after the first chunk, a missing source and a missing folder leave nothing.
  const auto cancelled = FileUtilities::copyNoReplace(source, dir.filePath("cancelled"),
                                                      [](qint64, qint64) { return false; });
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().kind, FileUtilities::CopyError::Kind::Cancelled);
  // A missing source is Failed rather than TargetExists, and its description begins with the
  // source path.
  const auto unreadable = FileUtilities::copyNoReplace(dir.filePath("gone"), dir.filePath("x"));
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error().kind, FileUtilities::CopyError::Kind::Failed);
  EXPECT_TRUE(unreadable.error().description.startsWith(dir.filePath("gone")));
  // A target inside a folder that does not exist fails too.
  EXPECT_FALSE(FileUtilities::copyNoReplace(source, dir.filePath("missing/x")));
  EXPECT_EQ(entriesOf(dir.path()), before);
}

TEST(FileUtilities, CurrentUmaskIsReadWithoutChangingIt) {
  for (const mode_t mask : {mode_t(027), mode_t(0), mode_t(077)}) {
    const mode_t previous = ::umask(mask);
    // umask set the mask and returned the old one; currentUmask must report the mask now in force.
    EXPECT_EQ(FileUtilities::currentUmask(), mask);
    EXPECT_EQ(::umask(previous), mask);   // still in force after the read
  }
}

// Reports made while no sink is set are held, then replayed in order to the next sink as soon as
// it is set. Reports after that go to the sink directly.
TEST(PlatformLog, ReportsMadeBeforeTheSinkReachItInOrder) {
  startWithoutSink();
  PlatformLog::report(PlatformLog::Topic::Preferences, QStringLiteral("first"));
  PlatformLog::report(PlatformLog::Topic::Error, QStringLiteral("second"));
  QStringList seen;
  PlatformLog::setSink([&](PlatformLog::Topic topic, const QString &message) {
    seen << (topic == PlatformLog::Topic::Preferences ? "P " : "E ") + message;
  });
  // The replay has already happened inside setSink, before it returned.
  EXPECT_EQ(seen, (QStringList{"P first", "E second"}));
  PlatformLog::report(PlatformLog::Topic::Error, QStringLiteral("third"));
  EXPECT_EQ(seen.size(), 3);
  EXPECT_EQ(seen.last(), "E third");
  // Clears the held reports and the sink, so the cap test starts from nothing.
  startWithoutSink();

  // Without a sink only the first reports are kept, so a loop of failures cannot grow memory.
  for (int i = 0; i < PlatformLog::kKeptReports + 50; ++i) {
    // This loop makes fifty more reports than kKeptReports.
    PlatformLog::report(PlatformLog::Topic::Error, QString::number(i));
  }
  QStringList replayed;
  PlatformLog::setSink([&](PlatformLog::Topic, const QString &message) { replayed << message; });
  // Exactly kKeptReports come back and the first is "0", so the earliest are kept and the later
  // ones dropped.
  EXPECT_EQ(replayed.size(), PlatformLog::kKeptReports);
  EXPECT_EQ(replayed.first(), "0");
  // Removing the sink stops the lambda, which captures a local list, from being called after the
  // test ends.
  PlatformLog::setSink(nullptr);
}

}  // namespace
