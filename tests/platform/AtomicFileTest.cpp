/*
 * Tests AtomicFile's writes through each of three writers in kWriters, checking the bytes, the
 * permission bits and that nothing but the target is left in the folder. Failed writes must leave
 * the old file untouched and no temporary file behind. writeCopyOf must copy the source whole and
 * take on its mode. keepAside moves a file to a ".corrupt" name and numbers later ones so that no
 * earlier copy is overwritten. Each test gets a fresh temporary folder from the fixture.
 */
#include "platform/AtomicFile.h"
#include "support/FolderContents.h"
#include "support/TableRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vesk;

namespace {

// Only the permission bits count: st_mode is masked with 0777. A failed stat gives 0, which
// matches none of the modes the tests expect.
unsigned modeOf(const QString &path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

class AtomicFileTest : public ::testing::Test {
 protected:
  QTemporaryDir mDir;
  // Declared after mDir so that the folder exists when this path is built from it.
  QString mPath = mDir.filePath("ButtonConfig.plist");
  // Hidden entries are listed too, so a leftover temporary file beside the target would show up
  // here.
  QStringList entries() const { return QDir(mDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }
};

// Every way of writing: flushed before the file is placed, placed first and flushed after (the
// file a user waits on), and flushed on the flusher's thread (settings); readers see the same.
const struct {
  const char *name;
  // The lambdas below capture nothing, so each converts to this plain function pointer.
  std::expected<void, QString> (*write)(const QString &, const QByteArray &, unsigned);
} kWriters[] = {
    {"flushed before",
     [](const QString &path, const QByteArray &data, unsigned mode) {
       return AtomicFile::write(path, data, mode);
     }},
    {"flushed later", AtomicFile::writeFlushingLater},
    {"flushed in the background",
     [](const QString &path, const QByteArray &data, unsigned mode) {
       return AtomicFile::write(path, data, mode, AtomicFile::Flush::InBackground);
     }},
};

// Each writer replaces the same file three times: the 0644 write shows that a replacement takes
// its own mode, and the empty write still leaves a file of size 0.
TEST_F(AtomicFileTest, WritesReplacesAndAppliesTheMode) {
  test::forEachRow(kWriters, [&](const auto &writer) {
    ASSERT_TRUE(writer.write(mPath, "first", 0600));
    EXPECT_EQ(test::fileContents(mPath), "first");
    EXPECT_EQ(modeOf(mPath), 0600u);

    const QByteArray large(3 * 1024 * 1024, 'z');
    ASSERT_TRUE(writer.write(mPath, large, 0644));
    EXPECT_EQ(test::fileContents(mPath), large);
    EXPECT_EQ(modeOf(mPath), 0644u);
    EXPECT_EQ(entries(), QStringList{"ButtonConfig.plist"});
    EXPECT_TRUE(AtomicFile::flushToDisk(mPath));

    ASSERT_TRUE(writer.write(mPath, QByteArray(), 0600));
    EXPECT_TRUE(QFileInfo::exists(mPath));
    EXPECT_EQ(QFileInfo(mPath).size(), 0);
  });
  // A path with no file cannot be flushed.
  EXPECT_FALSE(AtomicFile::flushToDisk(mDir.filePath("missing")));
}

TEST_F(AtomicFileTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  // A folder at the target makes the final rename fail after the data was written.
  const QString folderTarget = mDir.filePath("folder");
  ASSERT_TRUE(QDir(mDir.path()).mkdir("folder"));
  QFile inside(folderTarget + "/x");
  ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
  inside.close();
  test::forEachRow(kWriters, [&](const auto &writer) {
    ASSERT_TRUE(writer.write(mPath, "old", 0600));
    auto result = writer.write(folderTarget, "new", 0600);
    ASSERT_FALSE(result);
    // The error names the path that failed.
    EXPECT_TRUE(result.error().contains("folder"));
    // Only the earlier file and the folder remain: no temporary file is left beside them.
    EXPECT_EQ(entries(), (QStringList{"ButtonConfig.plist", "folder"}));
    EXPECT_EQ(test::fileContents(mPath), "old");

    EXPECT_FALSE(writer.write(mDir.filePath("missing/file"), "x", 0600));
    // A path ending in a slash names a folder, not a file, so the write is refused.
    EXPECT_FALSE(writer.write(mDir.path() + "/", "x", 0600));
  });
}

TEST_F(AtomicFileTest, ACopyReplacesWholeWithTheSourcesModeOrNotAtAll) {
  const QString source = mDir.filePath("capture.mov");
  const QByteArray movie(2 * 1024 * 1024 + 5, 'v');
  ASSERT_TRUE(AtomicFile::write(source, movie, 0640));
  ASSERT_TRUE(AtomicFile::write(mPath, "old", 0600));
  ASSERT_TRUE(AtomicFile::writeCopyOf(mPath, source));
  EXPECT_EQ(test::fileContents(mPath), movie);
  EXPECT_EQ(modeOf(mPath), 0640u);

  // A source that cannot be read leaves the target as it was and nothing beside it.
  ASSERT_TRUE(AtomicFile::write(mPath, "kept"));
  const auto failed = AtomicFile::writeCopyOf(mPath, mDir.filePath("gone.mov"));
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().contains("gone.mov"));
  EXPECT_EQ(test::fileContents(mPath), "kept");
  // The failed copy leaves no partial file in the folder.
  EXPECT_EQ(entries(), (QStringList{"ButtonConfig.plist", "capture.mov"}));
}

TEST_F(AtomicFileTest, KeepAsideRenamesToCorruptKeepingEveryEarlierCopy) {
  ASSERT_TRUE(AtomicFile::write(mPath, "broken one"));
  auto aside = AtomicFile::keepAside(mPath);
  ASSERT_TRUE(aside);
  EXPECT_EQ(*aside, mPath + ".corrupt");
  EXPECT_FALSE(QFileInfo::exists(mPath));
  EXPECT_EQ(test::fileContents(*aside), "broken one");

  ASSERT_TRUE(AtomicFile::write(mPath, "broken two"));
  aside = AtomicFile::keepAside(mPath);
  ASSERT_TRUE(aside);
  // ".corrupt" is already taken, so the second copy gets the suffix -1 and the first stays as it
  // was.
  EXPECT_EQ(*aside, mPath + ".corrupt-1");
  EXPECT_EQ(test::fileContents(mPath + ".corrupt"), "broken one");
  EXPECT_EQ(test::fileContents(mPath + ".corrupt-1"), "broken two");

  EXPECT_FALSE(AtomicFile::keepAside(mDir.filePath("missing")));
}

}  // namespace
