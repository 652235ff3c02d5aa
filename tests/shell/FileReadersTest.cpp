// Every reader of a file the program did not write this run, given a FIFO nobody writes or a link
// to /dev/zero in the file's place: each answers at once that it could not read it, and writes
// nothing over it.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "destinations/ftp/KnownHosts.h"
#include "history/BinItem.h"
#include "platform/AtomicFile.h"
#include "platform/FileUtilities.h"
#include "shell/DesktopEntryLauncher.h"
#include "shell/marketing/MarketingManifest.h"
#include "shell/upsell/UpsellContent.h"
#include "support/TableRows.h"
#include "support/Wait.h"

namespace vesk {
namespace {

// An SSH host key's wire form: its type, then its 32 bytes.
QByteArray hostKey() {
  const QByteArray type = "ssh-ed25519";
  return QByteArray("\0\0\0\x0b", 4) + type + QByteArray("\0\0\0\x20", 4) + QByteArray(32, 'k');
}

TEST(FileReaders, AFifoOrADeviceInAFilesPlaceIsAnsweredAtOnce) {
  QTemporaryDir dir;
  const QString target = dir.filePath("copy");
  // Each returns true when it read something from `path`.
  const struct {
    const char *name;
    std::function<bool(const QString &path)> read;
  } readers[] = {
      {"the desktop entry of a program to open a capture with",
       [](const QString &path) {
         return DesktopEntryLauncher::openFile(path, "/dev/null").has_value();
       }},
      {"the marketing package's manifest",
       [](const QString &path) { return MarketingManifest::fromFilePath(path).has_value(); }},
      {"the upsell window's content",
       [](const QString &path) {
         return UpsellContent::contentFromURL(QUrl::fromLocalFile(path)).has_value();
       }},
      {"the SFTP known hosts, checked",
       [](const QString &path) {
         return KnownHosts(path).check("h", 22, hostKey()) != KnownHosts::Match::Unknown;
       }},
      {"the SFTP known hosts, added to",
       [](const QString &path) { return KnownHosts(path).add("h", 22, hostKey()).has_value(); }},
      {"a capture copied into the history or a folder",
       [&](const QString &path) {
         QFile::remove(target);
         return FileUtilities::copyNoReplace(path, target).has_value();
       }},
      {"a file copied in place atomically",
       [&](const QString &path) { return AtomicFile::writeCopyOf(target, path).has_value(); }},
      {"a capture's thumbnail",
       [&](const QString &path) {
         BinItem::makeThumbnail(dir.filePath("item.png"), path);
         return QFileInfo::exists(dir.filePath("item.tmb"));
       }},
  };
  test::forEachRow(readers, [&](const auto &reader) {
    test::forEachRow({true, false}, [&](const bool fifo) {
      SCOPED_TRACE(std::string(reader.name) + (fifo ? ", a FIFO" : ", a link to /dev/zero"));
      const QString path = dir.filePath("input");
      QFile::remove(path);
      const QByteArray name = QFile::encodeName(path);
      ASSERT_EQ(fifo ? ::mkfifo(name.constData(), 0600) : ::symlink("/dev/zero", name.constData()),
                0);

      std::atomic<int> read = -1;
      std::jthread worker([&] { read = reader.read(path) ? 1 : 0; });
      const bool answered = test::waitUntil([&] { return read.load() >= 0; }, 10000);
      if (!answered && fifo) {
        // A writer come and gone lets a reader waiting in its open go on to the end of the
        // file, so the test ends.
        ::close(::open(name.constData(), O_WRONLY | O_NONBLOCK));
      }
      ASSERT_TRUE(answered) << "the reader waited on the file";
      worker.join();
      EXPECT_EQ(read.load(), 0);
      struct stat info {};
      ASSERT_EQ(::lstat(name.constData(), &info), 0);
      EXPECT_TRUE(fifo ? S_ISFIFO(info.st_mode) : S_ISLNK(info.st_mode)) << "written over";
    });
  });
}

}  // namespace
}  // namespace vesk
