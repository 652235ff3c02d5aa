// What the history finds at start besides its items: things that are not files, item numbers at the
// end of their range, what interrupted adds and recordings left, items without thumbnails.
#include <gtest/gtest.h>

#include <QDir>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "history/Bin.h"
#include "history/BinFileHelper.h"
#include "history/BinPaths.h"
#include "history/BinScanner.h"
#include "history/MovieFirstFrame.h"
#include "support/ChildProcess.h"
#include "support/TableRows.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "support/history/HistoryFiles.h"

namespace vesk {
namespace {

using test::HistoryFiles;

class BinStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = BinPaths::binRootPath();
    captures = BinPaths::capturesRootPath();
    ASSERT_TRUE(QDir().mkpath(root));
    ASSERT_TRUE(QDir().mkpath(captures));
  }

  static QString base(const QString &root, int number) {
    const QString name = BinPaths::itemFolderName(number);
    return root + "/" + name + "/" + name;
  }

  // A new capture as the capture control leaves it: a PNG in "New Captures".
  static CaptureInfo::Ptr newCapture(Bin &bin) {
    auto path = bin.tempImageFilepath();
    EXPECT_TRUE(path.has_value());
    EXPECT_TRUE(HistoryFiles::writePng(*path, {40, 30}));
    auto capture = CaptureInfo::create();
    capture->setFilePath(*path);
    capture->setTitle("Capture");
    return capture;
  }

  static void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  static QStringList entries(const QString &folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    names.sort();
    return names;
  }

  test::TempHome home;
  QString root;
  QString captures;
};

// A FIFO in place of a thumbnail or of the metadata used to hang the scan (and so every capture)
// for ever. Should it still block, the test opens the FIFO's other end to free the scan and fails.
TEST_F(BinStartTest, AFifoInAnItemFolderNeverHangsTheScan) {
  test::forEachRow({"tmb", "stm", "info2"}, [&](const char *extension) {
    QDir(root).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(root));
    const QString media = HistoryFiles::writeItem(root, 1, "png", {{"name", "one"}}, {64, 48});
    BinItem::binItemWithMedia(media, {{"name", "one"}});  // whole thumbnails
    const QString fifo = BinPaths::replacingExtension(media, extension);
    ASSERT_TRUE(QFile::remove(fifo));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    std::atomic<bool> freed = false;
    std::atomic<bool> done = false;
    std::jthread watchdog([&] {
      test::waitUntil([&] { return done.load(); }, 30'000);
      if (!done) {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        freed = fd >= 0;
        if (fd >= 0) ::close(fd);
      }
    });
    Bin bin;
    ASSERT_TRUE(bin.historyIsAvailable().has_value());
    done = true;
    watchdog.join();
    EXPECT_FALSE(freed) << "the scan waited on the FIFO";
    if (QString(extension) == "info2") {
      EXPECT_TRUE(bin.binItems().empty());  // no metadata file: not an item, and left as it is
      EXPECT_FALSE(QFileInfo(fifo).isFile());
      return;
    }
    ASSERT_EQ(bin.binItems().size(), 1u);
    EXPECT_FALSE(bin.binItems().front()->smallThumbnail().isNull());
    ASSERT_TRUE(test::waitFor([&] { return !bin.isMakingMissingThumbnails(); }));
    EXPECT_TRUE(BinFileHelper::isCompletePng(fifo));  // made again in its place
  });
}

// A record that cannot be read now (a passing permission problem) was kept aside and its item
// rebuilt from the capture, so the history forgot where the capture had been shared. It is left as
// it is and its item waits for a start that can read it, which finds it whole.
TEST_F(BinStartTest, ARecordThatCannotBeReadIsLeftForAStartThatCan) {
  // Root reads every file: the test runs again without that power.
  if (const auto child = test::runCurrentTestWithoutRoot()) {
    EXPECT_EQ(*child, 0);
    return;
  }
  const QString media = HistoryFiles::writeItem(
      root, 1, "png", {{"name", "shared"}, {"sharedURL", "https://hostora.example/v/1"}}, {64, 48});
  const QString record = BinPaths::replacingExtension(media, "info2");
  const QByteArray stored = HistoryFiles::readAll(record);
  ASSERT_FALSE(stored.isEmpty());
  const QStringList files = entries(QFileInfo(media).path());
  ASSERT_TRUE(QFile::setPermissions(record, {}));
  {
    Bin bin;
    ASSERT_TRUE(bin.historyIsAvailable().has_value());
    EXPECT_TRUE(bin.binItems().empty());
  }
  EXPECT_EQ(entries(QFileInfo(media).path()).join(" "), files.join(" "))
      << "a file was kept aside or added";
  ASSERT_TRUE(QFile::setPermissions(record, QFile::ReadOwner | QFile::WriteOwner));
  EXPECT_EQ(HistoryFiles::readAll(record), stored);
  Bin bin;
  ASSERT_TRUE(bin.historyIsAvailable().has_value());
  ASSERT_EQ(bin.binItems().size(), 1u);
  EXPECT_EQ(bin.binItems().front()->captureInfo()->url(), "https://hostora.example/v/1");
}

// A folder "99999998" once made every later item a nine-digit folder the scan ignored, so those
// items vanished at the next start. Numbers stay eight digits, taking the lowest free one past the
// top, and nine-digit folders an earlier run made are found again.
TEST_F(BinStartTest, ItemNumbersStayEightDigitsAndEveryItemIsFoundAfterARestart) {
  HistoryFiles::writeItem(root, 99'999'998, "png", {{"name", "top"}});
  HistoryFiles::writeItem(root, 2, "png", {{"name", "two"}});
  const QString nine = root + "/100000000";
  ASSERT_TRUE(QDir().mkpath(nine));
  ASSERT_TRUE(HistoryFiles::writePng(nine + "/100000000.png", {8, 8}));
  ASSERT_TRUE(
      BinFileHelper::writeInfoDictionary({{"name", "nine digits"}}, nine + "/100000000.info2")
          .has_value());
  QStringList added;
  {
    Bin bin;
    ASSERT_TRUE(bin.historyIsAvailable().has_value());
    EXPECT_EQ(bin.binItems().size(), 3u);
    for (int i = 0; i < 3; ++i) {
      const auto path = bin.addItemWithCaptureInfo(newCapture(bin));
      ASSERT_TRUE(path.has_value()) << path.error().text.toStdString();
      added << QFileInfo(*path).dir().dirName();
    }
  }
  EXPECT_EQ(added, (QStringList{"00000001", "00000003", "00000004"}));
  Bin restarted;
  ASSERT_TRUE(restarted.historyIsAvailable().has_value());
  EXPECT_EQ(restarted.binItems().size(), 6u);
}

// What adds, shares and recordings cut by a crash left is cleared at the next start; every capture
// not safely in the history stays, and a recording that plays or a whole image becomes a history
// item. An image that is not whole, or does not decode, is kept aside.
TEST_F(BinStartTest, ResidueOfInterruptedWorkIsSweptAndEveryCaptureKept) {
  // A whole item with an atomic write's temporary and a staged copy beside it.
  const QString whole = HistoryFiles::writeItem(root, 1, "png", {{"name", "one"}});
  BinItem::binItemWithMedia(whole, {{"name", "one"}});
  writeBytes(root + "/00000001/.00000001.info2.Ab12Cd", "half");
  writeBytes(root + "/00000001/.00000001.staged.png", "copy");
  // An add cut before its capture moved in: metadata and thumbnails only, and a copy cut while
  // it was written (the staged copy's own temporary).
  QDir().mkpath(root + "/00000002");
  for (const char *extension : {"info2", "tmb", "stm"})
    writeBytes(base(root, 2) + "." + extension, "x");
  writeBytes(root + "/00000002/..00000002.staged.png.Qg7Jsa", "half");
  // A folder holding someone else's file, and an empty one.
  QDir().mkpath(root + "/00000003");
  ASSERT_TRUE(HistoryFiles::writePng(root + "/00000003/mine.png", {5, 5}));
  QDir().mkpath(root + "/00000004");
  // New Captures: a reserved name never written, a temporary, a capture never shared, one cut
  // short and one whole in form but not in content, someone else's file, and three recordings cut
  // short: a Flash movie that plays as far as it goes, a QuickTime movie without its index, and an
  // MPEG-4 conversion beside its whole source.
  writeBytes(captures + "/temp_1.png", "");
  writeBytes(captures + "/.temp_2.png.Xy12Zz", "half");
  ASSERT_TRUE(HistoryFiles::writePng(captures + "/temp_3.png", {30, 20}));
  ASSERT_TRUE(HistoryFiles::writePng(captures + "/temp_8.png", {30, 20}));
  const QByteArray png = HistoryFiles::readAll(captures + "/temp_8.png");
  writeBytes(captures + "/temp_8.png", png.left(png.size() / 2));
  QByteArray garbled = png;
  for (qsizetype i = 40; i < garbled.size() - 12; ++i) garbled[i] = char(0x5a);
  writeBytes(captures + "/temp_9.png", garbled);
  writeBytes(captures + "/notes.txt", "mine");
  ASSERT_TRUE(HistoryFiles::writeMovie(captures + "/source.swf", {160, 120}, "flashsv"));
  const QByteArray swf = HistoryFiles::readAll(captures + "/source.swf");
  writeBytes(captures + "/temp_5.swf.partial", swf.left(swf.size() * 2 / 3));
  QFile::remove(captures + "/source.swf");
  ASSERT_TRUE(HistoryFiles::writeMovie(captures + "/source.mov", {160, 120}));
  const QByteArray mov = HistoryFiles::readAll(captures + "/source.mov");
  QFile::remove(captures + "/source.mov");
  const qsizetype moov = mov.lastIndexOf("moov");
  ASSERT_GT(moov, 0);
  writeBytes(captures + "/temp_6.mov.partial", mov.left(moov - 8));
  writeBytes(captures + "/temp_7.mov", mov);
  writeBytes(captures + "/temp_7.mp4.partial", mov.left(100));
  ASSERT_TRUE(test::HistoryFiles::waitUntilWrittenFilesAreOlder(home.path()));  // than the start

  Bin bin;
  QSignalSpy swept(&bin, &Bin::residueSwept);
  QSignalSpy capturesAdded(&bin, &Bin::keptCapturesAdded);
  ASSERT_TRUE(bin.historyIsAvailable().has_value());
  ASSERT_TRUE(test::waitUntil([&] { return swept.count() > 0; }, 30'000));
  // The two recordings that play and the whole image joined the history once, numbered on from
  // the highest item (the cut add's folder, which holds no capture, raises nothing and was swept),
  // past the folder that is someone else's.
  ASSERT_EQ(capturesAdded.count(), 1);
  EXPECT_EQ(capturesAdded.front().front().toStringList(),
            (QStringList{base(root, 2) + ".swf", base(root, 4) + ".mov", base(root, 5) + ".png"}));
  EXPECT_EQ(bin.binItems().size(), 4u);
  EXPECT_EQ(entries(root),
            (QStringList{"00000001", "00000002", "00000003", "00000004", "00000005"}));
  EXPECT_EQ(entries(root + "/00000001"),
            (QStringList{"00000001.info2", "00000001.png", "00000001.stm", "00000001.tmb"}));
  EXPECT_EQ(entries(root + "/00000003"), QStringList{"mine.png"});
  EXPECT_EQ(entries(root + "/00000002"),
            (QStringList{"00000002.info2", "00000002.stm", "00000002.swf", "00000002.tmb"}));
  EXPECT_TRUE(MovieFirstFrame::read(base(root, 2) + ".swf").has_value());
  const auto info = BinFileHelper::infoDictionaryFromInfoFilePath(base(root, 4) + ".info2");
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->value("width").toDouble(), 160.0);
  EXPECT_EQ(info->value("height").toDouble(), 120.0);
  EXPECT_TRUE(BinFileHelper::isCompletePng(base(root, 4) + ".tmb"));
  const auto image = BinFileHelper::infoDictionaryFromInfoFilePath(base(root, 5) + ".info2");
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->value("width").toDouble(), 30.0);
  EXPECT_EQ(image->value("height").toDouble(), 20.0);
  // Titled as the editor titles a new capture: when it was made.
  EXPECT_TRUE(QDateTime::fromString(image->value("name").toString(), "yyyy-MM-dd_HHmm").isValid())
      << image->value("name").toString().toStdString();
  EXPECT_EQ(QImage(base(root, 5) + ".tmb").size(), QSize(30, 20));
  EXPECT_TRUE(BinFileHelper::isCompletePng(base(root, 5) + ".stm"));
  // Only what is no capture stays: the movie that does not play and the images that do not read,
  // kept aside, and a file of someone else's.
  EXPECT_EQ(entries(captures),
            (QStringList{"notes.txt", "temp_6.mov.partial.corrupt", "temp_8.png.corrupt",
                         "temp_9.png.corrupt"}));

  // Once each: the next start adds nothing more.
  Bin restarted;
  QSignalSpy sweptAgain(&restarted, &Bin::residueSwept);
  QSignalSpy addedAgain(&restarted, &Bin::keptCapturesAdded);
  ASSERT_TRUE(restarted.historyIsAvailable().has_value());
  ASSERT_TRUE(test::waitUntil([&] { return sweptAgain.count() > 0; }, 30'000));
  EXPECT_EQ(addedAgain.count(), 0);
  EXPECT_EQ(restarted.binItems().size(), 4u);
}

// A history of items without thumbnails is ready as soon as their metadata is read: the scan
// makes no thumbnail, a thread makes them all afterwards.
TEST_F(BinStartTest, MissingThumbnailsAreMadeAfterTheHistoryIsReady) {
  constexpr int kItems = 300;
  for (int n = 1; n <= kItems; ++n)
    HistoryFiles::writeItem(root, n, "png", {{"name", QString::number(n)}}, {400, 300});
  const BinScanner::Result scanned = BinScanner::scan(root, {});
  ASSERT_EQ(scanned.newItems.size(), size_t(kItems));
  for (const BinItem::Ptr &item : scanned.newItems) EXPECT_TRUE(item->needsThumbnails());
  EXPECT_FALSE(QFile::exists(base(root, 1) + ".tmb"));

  Bin bin;
  ASSERT_TRUE(bin.historyIsAvailable().has_value());
  ASSERT_EQ(bin.binItems().size(), size_t(kItems));
  ASSERT_TRUE(
      test::waitFor([&] { return !bin.isMakingMissingThumbnails(); }, test::scaledMs(120'000)));
  for (int n = 1; n <= kItems; ++n) {
    EXPECT_TRUE(BinFileHelper::isCompletePng(base(root, n) + ".tmb")) << n;
    EXPECT_TRUE(BinFileHelper::isCompletePng(base(root, n) + ".stm")) << n;
  }
}

}  // namespace
}  // namespace vesk
