/*
 * Tests BinFileHelper's disk operations inside a fresh temporary home: listing each item's info
 * file, reading info dictionaries, telling whole PNGs from cut ones, creating folders exclusively,
 * removing item folders, and copying or moving without overwriting. Each test works in a "Bin"
 * root that SetUp creates. A sibling "Precious" folder holds a sentinel PNG. Tests that try
 * destructive calls check afterwards that the sentinel still exists, which proves nothing reached
 * outside the root.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "history/BinFileHelper.h"
#include "platform/PropertyList.h"
#include "support/TableRows.h"
#include "support/TempHome.h"
#include "support/history/HistoryFiles.h"

namespace vesk {
namespace {

using test::HistoryFiles;

// Holds the item root and a sibling folder outside it. Every TEST_F gets its own TempHome, so no
// files carry over between tests.
class BinFileHelperTest : public ::testing::Test {
 protected:
  // The folders must exist before the sentinel is written into one of them. A failed ASSERT here
  // stops the test before its body runs.
  void SetUp() override {
    root = home.file("Bin");
    outside = home.file("Precious");
    ASSERT_TRUE(QDir().mkpath(root));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(HistoryFiles::writePng(outside + "/keep.png", {8, 8}));
  }
  // Stays true only while the sentinel PNG written in SetUp is still on disk.
  bool outsideIntact() const { return QFile::exists(outside + "/keep.png"); }

  test::TempHome home;
  QString root;
  QString outside;
};

// Only items 1 and 3 are expected. Item 2 lacks an info2 file, 00000004 is a plain file, and
// 00000005 is a symbolic link to a folder outside the root, so the listing must skip all three.
TEST_F(BinFileHelperTest, ListsTheNamedFileOfEveryRealFolder) {
  HistoryFiles::writeItem(root, 1, "png", {{"name", "a"}});
  HistoryFiles::writeItem(root, 2, "png", {});   // no info2
  HistoryFiles::writeItem(root, 3, "png", {{"name", "c"}});
  QFile stray(root + "/00000004");
  ASSERT_TRUE(stray.open(QIODevice::WriteOnly));   // a file, not a folder
  // A link to a folder elsewhere that looks like an item is not one of ours.
  QDir().mkpath(outside + "/00000005");
  // Writing a real item behind the link means the link would pass every name and content check,
  // and only its being a link can exclude it.
  HistoryFiles::writeItem(outside, 5, "png", {{"name", "e"}});
  ASSERT_TRUE(QFile::link(outside + "/00000005", root + "/00000005"));

  QStringList paths = BinFileHelper::binFilePathsOfType("info2", root);
  // The listing order is not relied on, so the result is sorted before the comparison.
  paths.sort();
  EXPECT_EQ(paths, (QStringList{root + "/00000001/00000001.info2", root + "/00000003/00000003.info2"}));
  // A root that does not exist gives an empty list, not an error.
  EXPECT_TRUE(BinFileHelper::binFilePathsOfType("info2", home.file("missing")).isEmpty());
}

// Reading succeeds for the file just written. It yields no value for a truncated file, a missing
// file, or a valid property list whose top object is an array, not a dictionary.
TEST_F(BinFileHelperTest, ReadsOnlyDictionaries) {
  const QString good = root + "/good.info2";
  ASSERT_TRUE(BinFileHelper::writeInfoDictionary({{"name", "n"}}, good));
  EXPECT_EQ(BinFileHelper::infoDictionaryFromInfoFilePath(good)->value("name").toString(), "n");

  const QString cut = root + "/cut.info2";
  QFile::copy(good, cut);
  // Dropping the last five bytes leaves a file whose start still looks right but which cannot be
  // parsed to the end.
  HistoryFiles::truncate(cut, HistoryFiles::readAll(good).size() - 5);
  EXPECT_FALSE(BinFileHelper::infoDictionaryFromInfoFilePath(cut).has_value());
  EXPECT_FALSE(BinFileHelper::infoDictionaryFromInfoFilePath(root + "/none.info2").has_value());
  const QString array = root + "/array.info2";
  ASSERT_TRUE(PropertyList::writeFile(array, QVariantList{1, 2}, PlistFormat::Binary));
  EXPECT_FALSE(BinFileHelper::infoDictionaryFromInfoFilePath(array).has_value());
}

// One second copy of the PNG is cut for each length. The loop covers one byte short, half the
// file, only the 8-byte PNG signature, and empty; each must be rejected.
TEST_F(BinFileHelperTest, TellsAWholePngFromOneCutShort) {
  const QString png = root + "/whole.png";
  ASSERT_TRUE(HistoryFiles::writePng(png, {300, 200}));
  EXPECT_TRUE(BinFileHelper::isCompletePng(png));
  const qint64 size = QFileInfo(png).size();
  for (const qint64 keep : {size - 1, size / 2, qint64(8), qint64(0)}) {
    const QString cut = root + QString("/cut-%1.png").arg(keep);
    QFile::copy(png, cut);
    HistoryFiles::truncate(cut, keep);
    EXPECT_FALSE(BinFileHelper::isCompletePng(cut)) << keep;
  }
  EXPECT_FALSE(BinFileHelper::isCompletePng(root + "/missing.png"));
  // A directory path is not a PNG, even though it exists.
  EXPECT_FALSE(BinFileHelper::isCompletePng(root));
}

// A second create of the same path fails with AlreadyExists, and so does a path taken by a plain
// file. A path whose parents are missing fails with Failed, so parents are not created along the
// way.
TEST_F(BinFileHelperTest, NeverReusesAFolderThatExists) {
  EXPECT_TRUE(BinFileHelper::createFolderExclusively(root + "/00000001").has_value());
  const auto again = BinFileHelper::createFolderExclusively(root + "/00000001");
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error(), BinFileHelper::CreateFolderError::AlreadyExists);
  QFile file(root + "/00000002");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  EXPECT_EQ(BinFileHelper::createFolderExclusively(root + "/00000002").error(),
            BinFileHelper::CreateFolderError::AlreadyExists);
  EXPECT_EQ(BinFileHelper::createFolderExclusively(home.file("no/such/parent/00000003")).error(),
            BinFileHelper::CreateFolderError::Failed);
}

// Every refused path must report NotAnItem and remove nothing; the nested folder and the sentinel
// are checked afterwards.
TEST_F(BinFileHelperTest, RemovesOnlyItemFoldersDirectlyInTheRoot) {
  // Refused: the root itself, a folder outside, one deeper down, one without an item number, and a
  // link in the root that points outside.
  ASSERT_TRUE(QDir().mkpath(root + "/00000001/00000002"));
  ASSERT_TRUE(QDir().mkpath(root + "/Notes"));
  // The link has an item-style name, so only its being a link can get it refused.
  ASSERT_TRUE(QFile::link(outside, root + "/00000009"));
  // The last two entries reach the outside folder through "..", so a check on the final name alone
  // would not catch them.
  const QString refusedFolders[] = {root, outside, root + "/00000001/00000002", root + "/Notes",
                                    root + "/00000009", root + "/00000001/../../Precious",
                                    root + "/../Precious"};
  // forEachRow calls the lambda once per row. A failed ASSERT inside returns only from that row's
  // lambda, so the other rows still run.
  test::forEachRow(refusedFolders, [&](const QString &refused) {
    const auto removed = BinFileHelper::removeItemFolder(refused, root);
    ASSERT_FALSE(removed.has_value()) << refused.toStdString();
    EXPECT_EQ(removed.error().kind, BinError::Kind::NotAnItem) << refused.toStdString();
  });
  EXPECT_TRUE(outsideIntact());
  EXPECT_TRUE(QFileInfo(root + "/00000001/00000002").isDir());

  // An item folder goes with everything inside, but a link inside is removed, not followed.
  HistoryFiles::writeItem(root, 3, "png", {{"name", "c"}});
  // The item holds a link to the outside folder. Removal must delete the link itself, and the
  // sentinel check below shows its target survived.
  ASSERT_TRUE(QFile::link(outside, root + "/00000003/link-out"));
  ASSERT_TRUE(BinFileHelper::removeItemFolder(root + "/00000003", root).has_value());
  EXPECT_FALSE(QFileInfo::exists(root + "/00000003"));
  EXPECT_TRUE(outsideIntact());
}

TEST_F(BinFileHelperTest, CopiesAndMovesWithoutReplacingAnything) {
  const QString source = outside + "/keep.png";
  const QString taken = root + "/taken.png";
  ASSERT_TRUE(HistoryFiles::writePng(taken, {4, 4}, qRgb(255, 0, 0)));
  const QByteArray takenBytes = HistoryFiles::readAll(taken);
  // Both calls run while the list is built, copy first and move second. Because both fail, the
  // source is still there for the move attempt.
  const auto placings = {BinFileHelper::copyFileExclusively(source, taken),
                         BinFileHelper::moveFileExclusively(source, taken)};
  test::forEachRow(placings, [&](const auto &placed) {
    ASSERT_FALSE(placed.has_value());
    EXPECT_EQ(placed.error().kind, BinError::Kind::TargetExists)
        << placed.error().text.toStdString();
  });
  // The failed attempts left the existing target byte for byte as it was.
  EXPECT_EQ(HistoryFiles::readAll(taken), takenBytes);
  EXPECT_TRUE(outsideIntact());

  ASSERT_TRUE(BinFileHelper::copyFileExclusively(source, root + "/copy.png").has_value());
  EXPECT_EQ(HistoryFiles::readAll(root + "/copy.png"), HistoryFiles::readAll(source));
  // The move comes after the copy, so copy.png keeps the source's bytes to compare against once
  // the source is gone.
  ASSERT_TRUE(BinFileHelper::moveFileExclusively(source, root + "/moved.png").has_value());
  EXPECT_FALSE(QFile::exists(source));
  // The root should then hold exactly taken.png, copy.png and moved.png. Hidden files are listed
  // too, so a leftover dot-named temporary file would raise the count.
  EXPECT_EQ(HistoryFiles::readAll(root + "/moved.png"), HistoryFiles::readAll(root + "/copy.png"));
  // No temporary files left behind.
  EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

}  // namespace
}  // namespace vesk
