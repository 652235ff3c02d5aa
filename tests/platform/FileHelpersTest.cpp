/*
 * Tests the file helpers in FileManagerCategory and PathUtilities, each test working inside its
 * own test::TempHome. The helpers reserve empty files with unique names, either in the private
 * temporary folder or in a given folder, and create missing folders together with their parents.
 * They also delete several paths in one call, check readability, set permissions, and pick a free
 * name beside existing entries. Results come back as values with has_value() and error(), and the
 * error text is printed when an assertion fails.
 */
#include "platform/FileManagerCategory.h"
#include "platform/PathUtilities.h"

#include "platform/Paths.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vesk {
namespace {

using namespace FileManagerCategory;

// Opening WriteOnly creates the file, or truncates an existing one, leaving it empty. An ASSERT
// here only returns from this helper, so the calling test goes on.
void touch(const QString &path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Keeps only the permission bits, so the result compares directly with literals such as 0600. A
// failed stat is recorded as a non-fatal failure and then yields 0 from the zeroed struct.
mode_t modeOf(const QString &path) {
  struct stat st {};
  EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  return st.st_mode & 0777;
}

TEST(FileManagerCategory, TempFileIsCreatedExclusivelyInThePrivateFolder) {
  test::TempHome home;
  const auto a = generateFileNameInTempFolder(QStringLiteral("png"));
  const auto b = generateFileNameInTempFolder(QStringLiteral("png"));
  ASSERT_TRUE(a.has_value()) << qPrintable(a.error());
  ASSERT_TRUE(b.has_value());
  // The first name already exists on disk as a file, so a different second name shows that the
  // call does not hand out a name that is taken.
  EXPECT_NE(*a, *b);
  const QFileInfo info(*a);
  // Both sides are made absolute, so the check holds however temporaryDir spells its path.
  EXPECT_EQ(info.absolutePath(), QFileInfo(Paths::temporaryDir()).absoluteFilePath());
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^temp_\\d+\\.png$")).match(info.fileName()).hasMatch())
      << qPrintable(info.fileName());
  EXPECT_TRUE(info.isFile());          // reserved for the caller, empty
  EXPECT_EQ(info.size(), 0);
  // Exact modes are checked, not masked ones: the reserved file and its folder give nothing to
  // group or others.
  EXPECT_EQ(modeOf(*a), 0600u);
  EXPECT_EQ(modeOf(Paths::temporaryDir()), 0700u);
  // Called without an extension, the name gets no dot at all, rather than a trailing empty
  // extension.
  const auto bare = generateFileNameInTempFolder();
  ASSERT_TRUE(bare.has_value());
  EXPECT_FALSE(QFileInfo(*bare).fileName().contains(u'.'));
}

TEST(FileManagerCategory, MissingFolderIsCreatedAndFailureReported) {
  test::TempHome home;
  const QString folder = home.file(QStringLiteral("captures"));
  // The folder does not exist yet and is created by the call. The extension is passed with a
  // leading dot, which must not be doubled to "..mov".
  const auto made = generateFileNameInsideFolder(folder, QStringLiteral(".mov"));
  ASSERT_TRUE(made.has_value()) << qPrintable(made.error());
  EXPECT_TRUE(made->endsWith(QStringLiteral(".mov")));
  EXPECT_FALSE(made->endsWith(QStringLiteral("..mov")));
  EXPECT_TRUE(QFileInfo(folder).isDir());

  touch(home.file(QStringLiteral("plain-file")));
  // A path below a regular file can never become a folder, so the call fails, and it must give a
  // non-empty error text.
  const auto failed = generateFileNameInsideFolder(home.file(QStringLiteral("plain-file/sub")));
  ASSERT_FALSE(failed.has_value());
  EXPECT_FALSE(failed.error().isEmpty());
}

TEST(FileManagerCategory, UnusableTemporaryFolderIsReported) {
  test::TempHome home;
  touch(home.file(QStringLiteral("not-a-folder")));
  // With XDG_CACHE_HOME naming a regular file, the call is expected to fail; the test relies on
  // the temporary folder being taken from that variable.
  qputenv("XDG_CACHE_HOME", QFile::encodeName(home.file(QStringLiteral("not-a-folder"))));
  EXPECT_FALSE(generateFileNameInTempFolder(QStringLiteral("png")).has_value());
}

TEST(FileManagerCategory, DeleteFilesTriesEveryPath) {
  test::TempHome home;
  const QString file = home.file(QStringLiteral("a.png"));
  const QString folder = home.file(QStringLiteral("item"));
  touch(file);
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inner")));
  const QString target = home.file(QStringLiteral("target"));
  touch(target);
  const QString link = home.file(QStringLiteral("link"));
  ASSERT_TRUE(QFile::link(target, link));

  // The missing path makes the overall result false, yet the file, the folder with its contents
  // and the link after it are still removed. One failure does not stop the rest.
  EXPECT_FALSE(deleteFiles({home.file(QStringLiteral("missing")), file, folder, link}));
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_FALSE(QFileInfo::exists(folder));
  // isSymLink is checked rather than exists, because exists follows the link to a target that is
  // still there.
  EXPECT_FALSE(QFileInfo(link).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(target));  // a link goes, not what it points to
  // An empty list has nothing that can fail, so it reports success.
  EXPECT_TRUE(deleteFiles({}));
}

TEST(FileManagerCategory, ReadableChecksAndFolders) {
  test::TempHome home;
  const QString file = home.file(QStringLiteral("x"));
  touch(file);
  EXPECT_TRUE(filePathsAreReadable({}));
  EXPECT_TRUE(filePathsAreReadable({file}));
  // Adding the home folder turns the result false, so a folder does not count as a readable file
  // path.
  EXPECT_FALSE(filePathsAreReadable({file, home.path()}));

  const QString deep = home.file(QStringLiteral("a/b/c"));
  ASSERT_TRUE(createDirectoryAndParentsAtPath(deep, 0750).has_value());
  EXPECT_TRUE(QFileInfo(deep).isDir());
  // On the intermediate folder only the owner's bits are checked, since the group and other bits
  // also pass through the umask.
  EXPECT_EQ(modeOf(home.file(QStringLiteral("a/b"))) & 0700, 0700u);
  EXPECT_TRUE(createDirectoryAndParentsAtPath(deep).has_value());  // already there
  // This fails because a regular file stands where a parent folder must go.
  EXPECT_FALSE(createDirectoryAndParentsAtPath(file + QStringLiteral("/below")).has_value());

  EXPECT_TRUE(setPermissionsForFile(file, 0640).has_value());
  EXPECT_EQ(modeOf(file), 0640u);
  // A file that does not exist cannot take permissions, so an error value comes back.
  EXPECT_FALSE(setPermissionsForFile(home.file(QStringLiteral("nope")), 0600).has_value());
}

TEST(PathUtilities, UniqueNameCountsUpAndAnswersOnlyTheName) {
  test::TempHome home;
  const QString folder = home.path();
  // With nothing taken, the base name and extension are joined with a dot. Each taken name then
  // moves the counter up from 1, giving Capture-1.png and then Capture-2.png.
  EXPECT_EQ(PathUtilities::generateUniqueNameInFolder(folder, QStringLiteral("Capture"), QStringLiteral("png")),
            QStringLiteral("Capture.png"));
  touch(home.file(QStringLiteral("Capture.png")));
  EXPECT_EQ(PathUtilities::generateUniqueNameInFolder(folder, QStringLiteral("Capture"), QStringLiteral("png")),
            QStringLiteral("Capture-1.png"));
  // A dangling link counts as taken, which shows that the name is checked without following links.
  ASSERT_TRUE(QFile::link(home.file(QStringLiteral("nowhere")), home.file(QStringLiteral("Capture-1.png"))));
  EXPECT_EQ(PathUtilities::generateUniqueNameInFolder(folder, QStringLiteral("Capture"), QStringLiteral("png")),
            QStringLiteral("Capture-2.png"));  // a dangling link is taken too
  // Slashes in the base become dashes, so "../up/there" stays a single entry inside the folder.
  EXPECT_EQ(PathUtilities::generateUniqueNameInFolder(folder, QStringLiteral("../up/there"), QStringLiteral("png")),
            QStringLiteral("..-up-there.png"));
  // A bare ".." would name the parent folder, so "_" is answered instead, and no dot is added for
  // the empty extension.
  EXPECT_EQ(PathUtilities::generateUniqueNameInFolder(folder, QStringLiteral(".."), QString()), QStringLiteral("_"));
}

}  // namespace
}  // namespace vesk
