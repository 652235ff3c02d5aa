/*
 * Tests the history store (Bin) over a temporary home: each test lays out folders on disk, opens a
 * Bin over them, and checks what it finds, where it adds, and what it leaves behind. SetUp makes
 * the history root, openBin builds a Bin and expects its history to be available, and newCapture
 * writes a PNG at a name the Bin hands out in its captures folder, as an unsaved capture. Items
 * live in folders such as 00000001 that hold the media with its info2, tmb and stm files. The
 * tests cover numbering, moving versus copying, deletion, rescans and failures.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include "history/Bin.h"
#include "history/BinFileHelper.h"
#include "history/BinPaths.h"
#include "support/TempHome.h"
#include "support/history/HistoryFiles.h"

namespace vesk {
namespace {

using test::HistoryFiles;

// A history on disk in a temporary home, and the store made over it.
class BinTest : public ::testing::Test {
 protected:
  // The root path depends on the temporary home, so it is read only after the home member exists.
  // It is made so tests can write items into it; one test removes it again to check that the Bin
  // makes it.
  void SetUp() override {
    root = BinPaths::binRootPath();
    ASSERT_TRUE(QDir().mkpath(root));
  }

  // Uses EXPECT, not ASSERT, because gtest's ASSERT macros only work in functions returning void.
  // A failed check still returns the Bin, and the test goes on.
  std::unique_ptr<Bin> openBin() {
    auto bin = std::make_unique<Bin>();
    EXPECT_TRUE(bin->historyIsAvailable().has_value());
    return bin;
  }

  // A new capture as the capture control leaves it: a PNG in "New Captures".
  CaptureInfo::Ptr newCapture(Bin &bin, QSize size = {120, 80}) {
    // The name comes from the Bin, so it lies in the captures folder that editFinished and the add
    // treat as new captures.
    auto path = bin.tempImageFilepath();
    EXPECT_TRUE(path.has_value());
    EXPECT_TRUE(HistoryFiles::writePng(*path, size));
    auto capture = CaptureInfo::create();
    capture->setFilePath(*path);
    // Size and dirty flag match an editor's unsaved capture; a successful add is expected to clear
    // the flag.
    capture->setSize(size);
    capture->setTitle("Capture");
    capture->setIsDirty(true);
    return capture;
  }

  // Gives the item folder's name, for example "00000008" for ".../00000008/00000008.png".
  static QString folderOf(const QString &media) { return QFileInfo(media).dir().dirName(); }

  // Declared before root, so the home is in place whenever root is used and is removed after each
  // test.
  test::TempHome home;
  QString root;
};

TEST_F(BinTest, EmptyHistoryIsReadyAndTheFirstItemIsOne) {
  // With the root gone, the Bin must create it at start for the first add to land in 00000001.
  QDir(root).removeRecursively();   // not even the folder: made at start
  auto bin = openBin();
  EXPECT_TRUE(bin->isHistoryReady());
  EXPECT_TRUE(bin->binItems().empty());
  EXPECT_TRUE(QFileInfo(bin->capturesRootPath()).isDir());
  // The captures folder must grant no read access to group or others.
  EXPECT_EQ(QFileInfo(bin->capturesRootPath()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

  const auto capture = newCapture(*bin);
  const QString oldPath = capture->filePath();
  const auto added = bin->addItemWithCaptureInfo(capture);
  ASSERT_TRUE(added.has_value()) << added.error().text.toStdString();
  EXPECT_EQ(*added, root + "/00000001/00000001.png");
  EXPECT_EQ(capture->filePath(), *added);
  // The add moves the capture into its item folder, and the CaptureInfo is repointed to the new
  // path.
  EXPECT_FALSE(QFile::exists(oldPath));   // moved, not copied
  for (const char *extension : {"png", "info2", "tmb", "stm"}) {
    EXPECT_TRUE(QFile::exists(root + "/00000001/00000001." + QString(extension))) << extension;
  }
  EXPECT_TRUE(capture->createDate().isValid());
  EXPECT_FALSE(capture->isDirty());
  ASSERT_EQ(bin->binItems().size(), 1u);
  EXPECT_EQ(bin->binItems().front()->captureInfo(), capture);
}

TEST_F(BinTest, ScanFindsEveryKindAndNumbersOnFromTheHighest) {
  HistoryFiles::writeItem(root, 1, "png", {{"name", "one"}});
  HistoryFiles::writeItem(root, 7, "mov", {{"name", "seven"}});
  HistoryFiles::writeItem(root, 3, "swf", {{"name", "three"}});
  HistoryFiles::writeItem(root, 4, "mp4", {{"name", "four"}});
  const QString both = HistoryFiles::writeItem(root, 5, "png", {{"name", "five"}});
  HistoryFiles::writeItem(root, 5, "mp4", {});   // the png is the item
  HistoryFiles::writeItem(root, 6, "png", {});   // no info2: not an item
  // A record whose capture never arrived (an add cut short): no item, and no number to go on from.
  const QString recordOnly = HistoryFiles::writeItem(root, 40, "png", {{"name", "forty"}});
  ASSERT_TRUE(QFile::remove(recordOnly));
  auto bin = openBin();
  QStringList names;
  for (const auto &item : bin->binItems()) names << item->mediaName();
  names.sort();
  EXPECT_EQ(names, (QStringList{"five", "four", "one", "seven", "three"}));
  // The lookup is by media path: the png is found as item "five" even though an mp4 shares its
  // folder.
  EXPECT_EQ(bin->existingItemForMedia(both)->mediaName(), "five");

  // 00000006 exists without metadata: it is skipped, never reused, and never removed; 00000040
  // holds no capture, so numbers go on from 7.
  const auto added = bin->addItemWithCaptureInfo(newCapture(*bin));
  ASSERT_TRUE(added.has_value());
  // Trace: items 1, 3, 4, 5 and 7 count; 6 has no record, and 40 lost its media, so neither raises
  // the top. Highest is 7, so the next is 8.
  EXPECT_EQ(folderOf(*added), "00000008");
  EXPECT_TRUE(QFile::exists(root + "/00000006/00000006.png"));
}

// Every folder that holds its own record is an item, whatever it is named; new items number on
// from the highest name read as a number, and an item of any name goes when deleted.
TEST_F(BinTest, ScanTakesEveryItemFolderWhateverItsName) {
  HistoryFiles::writeItem(root, 2, "png", {{"name", "two"}});
  const QString holiday = HistoryFiles::writeItem(root, "Holiday", "png", {{"name", "holiday"}});
  HistoryFiles::writeItem(root, "12 kept", "mp4", {{"name", "twelve"}});
  HistoryFiles::writeItem(root, "Notes", "png", {});   // no record: not an item
  auto bin = openBin();
  QStringList names;
  for (const auto &item : bin->binItems()) names << item->mediaName();
  names.sort();
  EXPECT_EQ(names, (QStringList{"holiday", "twelve", "two"}));

  const auto added = bin->addItemWithCaptureInfo(newCapture(*bin));
  ASSERT_TRUE(added.has_value());
  // "12 kept" reads as 12, above 2, and "Holiday" and "Notes" give no number, so the add takes 13.
  EXPECT_EQ(folderOf(*added), "00000013");

  const BinItem::Ptr item = bin->existingItemForMedia(holiday);
  ASSERT_TRUE(item);
  bin->deleteBinItem(item);
  EXPECT_FALSE(QFileInfo::exists(root + "/Holiday"));
  EXPECT_TRUE(QFileInfo::exists(root + "/Notes/Notes.png"));
  // Left are "two", "twelve" and the new item; the record-less Notes folder was never an item and
  // stays.
  EXPECT_EQ(bin->binItems().size(), 3u);
}

TEST_F(BinTest, AddingNeverTakesAFolderThatExists) {
  HistoryFiles::writeItem(root, 2, "png", {{"name", "two"}});
  const QString leftover = root + "/00000003";
  ASSERT_TRUE(QDir().mkpath(leftover));
  ASSERT_TRUE(HistoryFiles::writePng(leftover + "/mine.png", {5, 5}));
  QFile blocker(root + "/00000004");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  auto bin = openBin();
  const auto added = bin->addItemWithCaptureInfo(newCapture(*bin));
  ASSERT_TRUE(added.has_value());
  // After 2, folder 3 exists with a foreign file and a plain file holds the name 00000004, so both
  // are passed over and 5 is taken; neither is touched.
  EXPECT_EQ(folderOf(*added), "00000005");
  EXPECT_EQ(QDir(leftover).entryList(QDir::Files), QStringList{"mine.png"});
  EXPECT_TRUE(QFileInfo(root + "/00000004").isFile());
}

TEST_F(BinTest, AFailedAddKeepsTheCaptureAndStepsTheNumberBack) {
  HistoryFiles::writeItem(root, 7, "png", {{"name", "seven"}});
  auto bin = openBin();
  auto capture = newCapture(*bin);
  const QString path = capture->filePath();
  // The capture cannot be moved in: its file is gone from under the editor.
  const QString hidden = path + ".away";
  // Hiding the file makes the move fail; the test expects a MissingCapture error, the old path
  // kept and no folder 8 made.
  QFile::rename(path, hidden);
  const auto failed = bin->addItemWithCaptureInfo(capture);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().kind, BinError::Kind::MissingCapture);
  EXPECT_EQ(capture->filePath(), path);
  EXPECT_FALSE(QFileInfo::exists(root + "/00000008"));

  // No item folder can be made: a file stands where the history folder was.
  QFile::rename(hidden, path);
  // A plain file in place of the root makes creating any item folder fail.
  ASSERT_TRUE(QDir().rename(root, root + ".moved"));
  QFile blocker(root);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const auto refused = bin->addItemWithCaptureInfo(capture);
  // The root is restored before the checks, so a failed expectation cannot leave the home broken
  // for the final add.
  QFile::remove(root);
  ASSERT_TRUE(QDir().rename(root + ".moved", root));
  EXPECT_FALSE(refused.has_value());
  EXPECT_TRUE(QFile::exists(path));   // the capture is kept where it was
  EXPECT_EQ(capture->filePath(), path);
  EXPECT_EQ(bin->binItems().size(), 1u);

  const auto added = bin->addItemWithCaptureInfo(capture);
  ASSERT_TRUE(added.has_value());
  // Neither failed add used up a number, so the next free one is still 8, above the existing 7.
  EXPECT_EQ(folderOf(*added), "00000008");   // the number stepped back
}

TEST_F(BinTest, ReAddingAHistoryCaptureCopiesItAndLeavesTheOldItem) {
  auto bin = openBin();
  const auto first = bin->addItemWithCaptureInfo(newCapture(*bin));
  ASSERT_TRUE(first.has_value());
  const QByteArray bytes = HistoryFiles::readAll(*first);
  auto again = CaptureInfo::create();
  again->setFilePath(*first);
  again->setTitle("Edited");
  const auto second = bin->addItemWithCaptureInfo(again);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(folderOf(*second), "00000002");
  EXPECT_EQ(HistoryFiles::readAll(*first), bytes);
  EXPECT_EQ(HistoryFiles::readAll(*second), bytes);
  EXPECT_EQ(bin->binItems().size(), 2u);
  // Only png, info2, tmb and stm remain; the staged copy, a hidden file, is gone.
  EXPECT_EQ(QDir(root + "/00000002").entryList(QDir::Files | QDir::Hidden).size(), 4);   // nothing staged left
}

TEST_F(BinTest, UpdateAfterShareRewritesTheMetadata) {
  auto bin = openBin();
  auto capture = newCapture(*bin);
  const auto added = bin->addItemWithCaptureInfo(capture);
  ASSERT_TRUE(added.has_value());
  capture->setUrl("https://example.com/x");
  capture->setIsAlreadyShared(true);
  EXPECT_TRUE(bin->updateBinInfoAfterShare(*added));
  // A path that is no history item is refused with false, and nothing is written.
  EXPECT_FALSE(bin->updateBinInfoAfterShare(home.file("elsewhere.png")));
  const auto info = BinFileHelper::infoDictionaryFromInfoFilePath(root + "/00000001/00000001.info2");
  ASSERT_TRUE(info.has_value());
  // The rewrite stores the capture's URL under sharedURL and its shared state under isOnline.
  EXPECT_EQ(info->value("sharedURL").toString(), "https://example.com/x");
  EXPECT_TRUE(info->value("isOnline").toBool());
}

TEST_F(BinTest, EditFinishedDeletesOnlyFilesInNewCaptures) {
  auto bin = openBin();
  const auto unshared = newCapture(*bin);
  bin->editFinished(unshared->filePath());
  EXPECT_FALSE(QFile::exists(unshared->filePath()));

  const QString precious = home.file("Pictures/holiday.png");
  QDir().mkpath(home.file("Pictures"));
  ASSERT_TRUE(HistoryFiles::writePng(precious, {4, 4}));
  const QString lookalike = bin->capturesRootPath() + " Old/x.png";
  QDir().mkpath(bin->capturesRootPath() + " Old");
  ASSERT_TRUE(HistoryFiles::writePng(lookalike, {4, 4}));
  // An outside file, a path that climbs out of the captures folder with "..", and a sibling folder
  // whose name only starts with the captures path must all survive.
  for (const QString &path : {precious, bin->capturesRootPath() + "/../../../../Pictures/holiday.png", lookalike}) {
    bin->editFinished(path);
  }
  EXPECT_TRUE(QFile::exists(precious));
  EXPECT_TRUE(QFile::exists(lookalike));
  const auto added = bin->addItemWithCaptureInfo(newCapture(*bin));
  bin->editFinished(*added);   // a history item's file stays
  EXPECT_TRUE(QFile::exists(*added));
}

TEST_F(BinTest, TemporaryFilesAreNewAndNamedByKind) {
  auto bin = openBin();
  const auto image = bin->tempImageFilepath();
  const auto movie = bin->tempVideoFilepath("mp4");
  const auto quicktime = bin->tempVideoFilepath("mov");
  const auto flash = bin->tempVideoFilepath("swf");
  ASSERT_TRUE(image && movie && quicktime && flash);
  EXPECT_TRUE(image->endsWith(".png"));
  // A request for "mp4" still gets a ".mov" name, and two movie requests never get the same name.
  EXPECT_TRUE(movie->endsWith(".mov"));
  EXPECT_TRUE(quicktime->endsWith(".mov"));
  EXPECT_TRUE(flash->endsWith(".swf"));
  EXPECT_NE(*movie, *quicktime);
  EXPECT_EQ(QFileInfo(*image).path(), bin->capturesRootPath());
}

TEST_F(BinTest, DeletingRemovesTheItemFolderAndNothingElse) {
  auto bin = openBin();
  const auto kept = bin->addItemWithCaptureInfo(newCapture(*bin));
  auto gone = newCapture(*bin);
  const auto removed = bin->addItemWithCaptureInfo(gone);
  ASSERT_TRUE(kept && removed);
  // The spy counts change notices, so the second delete can be checked to emit none.
  QSignalSpy updated(bin.get(), &Bin::binNeedsUpdating);
  bin->deleteBinItemWithCaptureInfo(gone);
  EXPECT_FALSE(QFileInfo::exists(root + "/00000002"));
  EXPECT_TRUE(QFile::exists(*kept));
  EXPECT_EQ(bin->binItems().size(), 1u);
  EXPECT_EQ(updated.count(), 1);
  bin->deleteBinItemWithCaptureInfo(gone);   // already gone: nothing happens
  EXPECT_EQ(updated.count(), 1);

  // An item whose record was pointed outside the history never takes that folder with it.
  const QString outside = home.file("Work/00000009");
  QDir().mkpath(outside);
  ASSERT_TRUE(HistoryFiles::writePng(outside + "/00000009.png", {4, 4}));
  // Repointing the media outside the history tests that delete drops the item from the list but
  // removes no folder outside the root.
  bin->binItems().front()->captureInfo()->setFilePath(outside + "/00000009.png");
  bin->deleteBinItem(bin->binItems().front());
  EXPECT_TRUE(QFile::exists(outside + "/00000009.png"));
  EXPECT_TRUE(bin->binItems().empty());
}

TEST_F(BinTest, UnreadableMetadataIsKeptAsideAndTheItemRebuilt) {
  const QString media = HistoryFiles::writeItem(root, 1, "png", {{"name", "one"}});
  const QString info = BinPaths::replacingExtension(media, "info2");
  // Ten bytes leave a record that cannot be parsed; the scan is expected to keep it aside as
  // ".corrupt" and write a fresh one, titled "Untitled".
  HistoryFiles::truncate(info, 10);
  auto bin = openBin();
  ASSERT_EQ(bin->binItems().size(), 1u);
  EXPECT_EQ(bin->binItems().front()->mediaName(), "Untitled");
  EXPECT_TRUE(QFile::exists(info + ".corrupt"));
  EXPECT_TRUE(BinFileHelper::infoDictionaryFromInfoFilePath(info).has_value());
}

TEST_F(BinTest, RescanAddsNewFoldersAndDropsItemsWhoseFilesAreGone) {
  HistoryFiles::writeItem(root, 1, "png", {{"name", "one"}});
  const QString two = HistoryFiles::writeItem(root, 2, "png", {{"name", "two"}});
  auto bin = openBin();
  ASSERT_EQ(bin->binItems().size(), 2u);
  QFile::remove(two);
  HistoryFiles::writeItem(root, 3, "png", {{"name", "three"}});
  QSignalSpy updated(bin.get(), &Bin::binNeedsUpdating);
  // The rescan drops item two, whose media was removed, and adds three, emitting binNeedsUpdating
  // once; a second rescan with no change emits nothing.
  bin->findExistingBinItems();
  QStringList names;
  for (const auto &item : bin->binItems()) names << item->mediaName();
  EXPECT_EQ(names, (QStringList{"one", "three"}));
  EXPECT_EQ(updated.count(), 1);
  EXPECT_TRUE(QFileInfo(root + "/00000002").isDir());   // its folder is left alone
  bin->findExistingBinItems();
  EXPECT_EQ(updated.count(), 1);   // nothing changed
}

TEST_F(BinTest, AHistoryThatCannotBeMadeNeverLeavesCallersWaiting) {
  QDir(root).removeRecursively();
  QFile file(root);   // a file where the history folder belongs
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  Bin bin;
  // The state is Unavailable right after construction, so callers get an error at once instead of
  // waiting for a scan.
  EXPECT_EQ(bin.state(), Bin::State::Unavailable);
  const auto available = bin.historyIsAvailable();
  ASSERT_FALSE(available.has_value());
  EXPECT_EQ(available.error().kind, BinError::Kind::Unavailable);
  // Shown in the alert of a capture that could not be shared: the feature by its name.
  EXPECT_TRUE(available.error().text.startsWith("The History folder "))
      << available.error().text.toStdString();
  auto capture = CaptureInfo::create();
  capture->setFilePath(home.file("x.png"));
  // An add on an unavailable history fails, whatever the capture.
  EXPECT_FALSE(bin.addItemWithCaptureInfo(capture).has_value());
}

}  // namespace
}  // namespace vesk
