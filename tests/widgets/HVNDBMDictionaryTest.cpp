// The ndbm-backed dictionary: a round trip across reopening, the file mode, and what it refuses.
#include <gtest/gtest.h>

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

#include "widgets/HVNDBMDictionary.h"
#include "support/TableRows.h"

namespace vesk {
namespace {

using Kind = HVNDBMDictionary::Error::Kind;

// Each test gets its own fresh QTemporaryDir, so databases and the folders made under it never
// carry over from one test to the next.
class HVNDBMDictionaryTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
};

TEST_F(HVNDBMDictionaryTest, ValuesSurviveReopeningAndTheFilesArePrivate) {
  // Neither "deep" nor "deep/er" exists yet, so opening succeeds only if initWithDBPath creates
  // the missing folders itself.
  const QString path = dir.filePath("deep/er/cache");  // the folders are made
  const QVariantMap nested{{"list", QVariantList{qint64(1), "two", 3.5}}, {"flag", true}};
  {
    auto db = HVNDBMDictionary::initWithDBPath(path);
    ASSERT_TRUE(db) << qPrintable(db.error().message);
    ASSERT_TRUE((*db)->setObject("a string", "key"));
    // A list can be a key, just as a nested map can be a value.
    ASSERT_TRUE((*db)->setObject(nested, QVariantList{"composite", qint64(7)}));
    ASSERT_TRUE((*db)->setObject(QByteArray("\0\1\2", 3), qint64(42)));
    // Writing "key" a second time replaces the old value, so the dump holds three entries, not
    // four.
    ASSERT_TRUE((*db)->setObject("replaced", "key"));
    EXPECT_EQ((*db)->dump().size(), 3);
  }
  auto db = HVNDBMDictionary::initWithDBPath(path);
  ASSERT_TRUE(db);
  EXPECT_EQ((*db)->objectForKey("key").value(), QVariant("replaced"));
  EXPECT_EQ((*db)->objectForKey(QVariantList{"composite", qint64(7)}).value().toMap(), nested);
  EXPECT_EQ((*db)->objectForKey(qint64(42)).value().toByteArray(), QByteArray("\0\1\2", 3));
  // A missing key is not an error: value() succeeds and holds an invalid QVariant.
  EXPECT_FALSE((*db)->objectForKey("absent").value().isValid());

  // The ndbm store may put its data in more than one file with suffixes after the base name, so
  // every "cache*" file is checked.
  const QStringList files = QDir(dir.filePath("deep/er")).entryList({"cache*"}, QDir::Files);
  EXPECT_FALSE(files.isEmpty());
  for (const QString &file : files) {
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("deep/er/" + file)).constData(), &info), 0);
    // Only the permission bits are compared: 0600 means the owner can read and write, and no one
    // else can do either.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << file.toStdString();
  }
}

TEST_F(HVNDBMDictionaryTest, RefusesWhatItCannotKeep) {
  auto db = HVNDBMDictionary::initWithDBPath(dir.filePath("db"));
  ASSERT_TRUE(db);
  // Property-list values only, for keys and values alike; nothing is stored.
  const QVariant unkept[] = {QVariant(QColor(Qt::red)), QVariant(QVariantList{QColor(Qt::red)}),
                             QVariant()};
  // Each value is refused twice, once as the stored object and once as the key.
  test::forEachRow(unkept, [&](const QVariant &bad) {
    auto stored = (*db)->setObject(bad, "k");
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error().kind, Kind::NotPropertyList);
    EXPECT_FALSE((*db)->setObject("v", bad));
  });
  // None of the refused writes left anything under "k".
  EXPECT_FALSE((*db)->objectForKey("k").value().isValid());

  // A path through a file, and a folder that cannot be made: errors, not a crash.
  QFile file(dir.filePath("plain"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // "plain" is an ordinary file, so no folder can be made below it.
  auto throughFile = HVNDBMDictionary::initWithDBPath(dir.filePath("plain/inside/db"));
  ASSERT_FALSE(throughFile);
  EXPECT_EQ(throughFile.error().kind, Kind::NotAFolder);

  // Root ignores folder permissions, so this case would succeed when run as root.
  if (::geteuid() != 0) {  // root writes into any folder
    ASSERT_TRUE(QDir().mkdir(dir.filePath("locked")));
    // Read and execute without write: "sub" cannot be created inside.
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner));
    auto locked = HVNDBMDictionary::initWithDBPath(dir.filePath("locked/sub/db"));
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error().kind, Kind::FolderNotMade);
    // Write permission is given back so that the temporary folder can be removed.
    QFile::setPermissions(dir.filePath("locked"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // Folders cannot be created under /proc.
  auto unmakeable = HVNDBMDictionary::initWithDBPath("/proc/vesk-no-such/db");
  ASSERT_FALSE(unmakeable);
  EXPECT_EQ(unmakeable.error().kind, Kind::FolderNotMade);
}

}  // namespace
}  // namespace vesk
