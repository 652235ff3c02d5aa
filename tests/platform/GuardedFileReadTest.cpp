#include "platform/GuardedFileRead.h"
#include "support/TableRows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {
namespace {

using ReadErrorKind = GuardedFileRead::Error::Kind;

// Whatever stands in a file's place, the read or open ends at once: nothing but a regular file is
// read, and never more than the limit (a FIFO would block for ever, a link to /dev/zero never end).
TEST(GuardedFileRead, ReadsOnlyRegularFilesUpToTheLimit) {
  QTemporaryDir dir;
  const struct {
    const char *name;
    std::function<void(const QString &)> make;
    std::optional<ReadErrorKind> error;
  } cases[] = {
      {"a small file",
       [](const QString &p) {
         QFile f(p);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("0123456789");
       },
       std::nullopt},
      {"a file over the limit",
       [](const QString &p) {
         QFile f(p);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write(QByteArray(1025, 'x'));
       },
       ReadErrorKind::TooLarge},
      {"a FIFO",
       [](const QString &p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
       ReadErrorKind::Unreadable},
      {"a link to /dev/zero", [](const QString &p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); },
       ReadErrorKind::Unreadable},
      {"a folder", [](const QString &p) { ASSERT_TRUE(QDir().mkdir(p)); }, ReadErrorKind::Unreadable},
      {"nothing", [](const QString &) {}, ReadErrorKind::Unreadable},
  };
  int n = 0;
  test::forEachRow(cases, [&](const auto &c) {
    const QString name = QString("entry%1").arg(n++);
    c.make(dir.filePath(name));
    const auto byPath = GuardedFileRead::read(dir.filePath(name), 1024);
    const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY);
    const auto inFolder = GuardedFileRead::readAt(folder, QFile::encodeName(name), 1024);
    ::close(folder);
    for (const auto &result : {byPath, inFolder}) {
      if (!c.error) {
        ASSERT_TRUE(result.has_value()) << qPrintable(result.error().text);
        EXPECT_EQ(*result, "0123456789");
      } else {
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, *c.error);
        EXPECT_TRUE(result.error().text.contains(name)) << qPrintable(result.error().text);
      }
    }
    // Opened as a stream (an upload, a copy), only what is not a regular file is refused: there
    // is no limit, and the descriptor blocks again as a regular file's does.
    QFile file(dir.filePath(name));
    const auto opened = GuardedFileRead::open(file);
    const bool regular = !c.error || *c.error == ReadErrorKind::TooLarge;
    ASSERT_EQ(opened.has_value(), regular);
    if (regular) {
      EXPECT_EQ(::fcntl(file.handle(), F_GETFL) & O_NONBLOCK, 0);
      EXPECT_EQ(file.readAll().size(), c.error ? 1025 : 10);
    } else {
      EXPECT_EQ(opened.error().kind, ReadErrorKind::Unreadable);
      EXPECT_FALSE(file.isOpen());
    }
  });
}

}  // namespace
}  // namespace vesk
