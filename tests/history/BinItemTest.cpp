/*
 * Tests BinItem: thumbnail shrinking, loading items from their media files under the bin root,
 * remaking missing or damaged thumbnails, and creating a new video item from a CaptureInfo. It
 * also covers choosing a movie's thumbnail source, 64-bit byte counts, small-thumbnail loading
 * across threads, and deletion limited to the item's own folder. Thumbnails and the info file sit
 * beside the media file with the extensions tmb, stm and info2. The sibling helper derives those
 * paths.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <thread>

#include "history/BinFileHelper.h"
#include "history/BinItem.h"
#include "history/BinPaths.h"
#include "support/TableRows.h"
#include "support/TempHome.h"
#include "support/history/HistoryFiles.h"

namespace vesk {
namespace {

using test::HistoryFiles;

// QImageReader::size reads the dimensions from the file header without decoding the pixels.
QSize imageSize(const QString &path) { return QImageReader(path).size(); }

TEST(BinItemThumbnails, ShrinkToFitWithoutEverEnlarging) {
  struct Case {
    QSize in;
    float maxWidth, maxHeight;
    QSize out;
  };
  const std::vector<Case> cases{
      {{100, 50}, 500, 375, {100, 50}},       // smaller: kept
      {{1000, 1000}, 500, 375, {375, 375}},   // limited by the height
      {{375, 375}, 250, 187, {187, 187}},
      {{1920, 1080}, 500, 375, {500, 281}},   // limited by the width, truncated
      {{2000, 100}, 500, 375, {500, 25}},
      {{400, 375}, 500, 375, {400, 375}},     // fits exactly in height
  };
  for (const Case &c : cases) {
    QImage image(c.in, QImage::Format_RGB32);
    image.fill(Qt::white);
    EXPECT_EQ(BinItem::shrinkBitmap(image, c.maxWidth, c.maxHeight).size(), c.out)
        << c.in.width() << "x" << c.in.height();
  }
  // A null image comes back null instead of failing.
  EXPECT_TRUE(BinItem::shrinkBitmap(QImage(), 500, 375).isNull());
}

// Each test gets its own TempHome, and SetUp creates the bin root before any item is written.
class BinItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = BinPaths::binRootPath();
    ASSERT_TRUE(QDir().mkpath(root));
  }
  // Swaps only the extension, so 00000001.png becomes 00000001.info2 in the same folder.
  static QString sibling(const QString &media, const char *extension) {
    return BinPaths::replacingExtension(media, extension);
  }

  test::TempHome home;
  QString root;
};

// The dictionary holds only a version. Loading fills in the title, dates and share location and
// marks the record dirty. It leaves the info file alone because the dictionary had no isDirty key.
TEST_F(BinItemTest, ItemFromDiskFillsWhatIsMissingAndRewritesOnlyWhenAsked) {
  const QString media = HistoryFiles::writeItem(root, 1, "png", {{"version", 2}}, {1000, 1000});
  const QString info = sibling(media, "info2");
  const QByteArray before = HistoryFiles::readAll(info);
  auto item = BinItem::binItemWithMedia(media, {{"version", 2}});
  EXPECT_EQ(item->mediaName(), "Untitled");
  EXPECT_TRUE(item->lastModDate().isValid());
  EXPECT_TRUE(item->captureInfo()->createDate().isValid());
  EXPECT_EQ(item->shareLocation(), "Unknown");
  EXPECT_TRUE(item->captureInfo()->isDirty());
  EXPECT_EQ(HistoryFiles::readAll(info), before);   // no "isDirty": the file stays as it is
  // The missing thumbnails were made: 1000 x 1000 gives 375 x 375 and 187 x 187.
  EXPECT_EQ(imageSize(sibling(media, "tmb")), QSize(375, 375));
  EXPECT_EQ(imageSize(sibling(media, "stm")), QSize(187, 187));

  // This time isDirty is present, with the value false. That alone makes loading rewrite the file
  // with the filled-in name and without the isDirty key, and the record ends up clean.
  auto dirty = BinItem::binItemWithMedia(media, {{"version", 2}, {"isDirty", false}});
  const auto rewritten = BinFileHelper::infoDictionaryFromInfoFilePath(info);
  ASSERT_TRUE(rewritten.has_value());
  EXPECT_EQ(rewritten->value("name").toString(), "Untitled");
  EXPECT_FALSE(rewritten->contains("isDirty"));
  EXPECT_FALSE(dirty->captureInfo()->isDirty());
}

// Halving both thumbnails makes them incomplete, so the next load remakes them. Here 640 x 480
// fits 500 x 375 exactly, at a ratio of 0.78125 on both sides.
TEST_F(BinItemTest, ThumbnailsCutShortAreMadeAgain) {
  const QString media = HistoryFiles::writeItem(root, 2, "png", {{"name", "n"}}, {640, 480});
  BinItem::binItemWithMedia(media, {{"name", "n"}});
  test::forEachRow({"tmb", "stm"}, [&](const char *extension) {
    const QString path = sibling(media, extension);
    ASSERT_TRUE(BinFileHelper::isCompletePng(path)) << extension;
    HistoryFiles::truncate(path, QFileInfo(path).size() / 2);
  });
  auto item = BinItem::binItemWithMedia(media, {{"name", "n"}});
  EXPECT_EQ(imageSize(sibling(media, "tmb")), QSize(500, 375));
  EXPECT_TRUE(BinFileHelper::isCompletePng(sibling(media, "stm")));

  // A small thumbnail that cannot be decoded is made again when it is loaded.
  QFile stm(sibling(media, "stm"));
  ASSERT_TRUE(stm.open(QIODevice::ReadWrite));
  // Overwriting 200 bytes from offset 40 damages the image data but leaves the signature and the
  // file end intact. So the completeness check still passes, and only decoding fails.
  stm.seek(40);
  stm.write(QByteArray(200, '\xff'));   // damaged in the middle, ends look whole
  stm.close();
  // After unloading, the next smallThumbnail must read the file again. When decoding fails it
  // remakes the thumbnail: 640 x 480 limited to 187 high gives 640 × 187/480 = 249.3, so 249 x
  // 187.
  item->unloadSmallThumbnail();
  EXPECT_EQ(item->smallThumbnail().size(), QSize(249, 187));
  EXPECT_EQ(QImageReader(sibling(media, "stm")).read().size(), QSize(249, 187));
}

// The picture supplied in memory becomes the large thumbnail at its full 800 x 600, while the
// small one is fitted to 249 x 187. Creating the item also writes the info file and clears the
// dirty flag.
TEST_F(BinItemTest, NewVideoItemKeepsItsFirstPictureAndFitsTheSmallOne) {
  const QString folder = root + "/00000003";
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString media = folder + "/00000003.mov";
  ASSERT_TRUE(HistoryFiles::writeMovie(media, {320, 240}));
  auto capture = CaptureInfo::create();
  capture->setFilePath(media);
  QImage firstPicture(800, 600, QImage::Format_RGB32);
  firstPicture.fill(qRgb(200, 10, 10));
  capture->setThumbNail(firstPicture);
  capture->setIsDirty(true);
  auto item = BinItem::binItemWithCaptureInfo(capture);
  ASSERT_TRUE(item.has_value()) << item.error().text.toStdString();
  EXPECT_EQ(imageSize(sibling(media, "tmb")), QSize(800, 600));
  EXPECT_EQ(imageSize(sibling(media, "stm")), QSize(249, 187));
  EXPECT_TRUE(QFile::exists(sibling(media, "info2")));
  EXPECT_FALSE(capture->isDirty());
  EXPECT_EQ((*item)->itemType(), CaptureInfo::ItemType::MOV);   // ".mov" is a video item
  EXPECT_TRUE((*item)->isVideo());
}

// A tmb file beside the movie takes precedence over decoding the movie. Decoding is used when
// there is none, and the no-thumbnail artwork is used when the movie is missing.
TEST_F(BinItemTest, MovieThumbnailComesFromTheFileThenTheMovieThenTheArtwork) {
  const QString movie = home.file("clip.mp4");
  ASSERT_TRUE(HistoryFiles::writeMovie(movie, {160, 120}));
  EXPECT_EQ(BinItem::thumbnailForMediaAtPath(movie).size(), QSize(160, 120));   // decoded
  ASSERT_TRUE(HistoryFiles::writePng(sibling(movie, "tmb"), {33, 22}));
  EXPECT_EQ(BinItem::thumbnailForMediaAtPath(movie).size(), QSize(33, 22));     // the file beside it
  const QImage artwork = BinItem::thumbnailForMediaAtPath(home.file("not-there.mov"));
  EXPECT_FALSE(artwork.isNull());
  EXPECT_EQ(artwork, BinItem::noThumbnailImage());

  const QString swf = home.file("flash.swf");
  ASSERT_TRUE(HistoryFiles::writeMovie(swf, {96, 64}, "flashsv"));
  EXPECT_EQ(BinItem::thumbnailForMediaAtPath(swf).size(), QSize(96, 64));
}

TEST_F(BinItemTest, ByteCountIsSixtyFourBit) {
  const QString media = HistoryFiles::writeItem(root, 4, "mp4", {{"name", "big"}});
  // Extending the file to five billion bytes goes past 2^32, about 4.29 billion, so a 32-bit count
  // would wrap.
  ASSERT_TRUE(HistoryFiles::truncate(media, 5'000'000'000LL));   // sparse: no disk taken
  BinItem item(CaptureInfo::create());
  item.captureInfo()->setFilePath(media);
  EXPECT_EQ(item.mediaByteCount(), 5'000'000'000LL);
}

// One thread keeps loading the small thumbnail while this one unloads it. A peek may see nothing
// or a whole 249 x 187 image (800 × 187/600 = 249.3), never a partial one.
TEST_F(BinItemTest, SmallThumbnailIsSafeAcrossThreads) {
  const QString media = HistoryFiles::writeItem(root, 5, "png", {{"name", "n"}}, {800, 600});
  auto item = BinItem::binItemWithMedia(media, {{"name", "n"}});
  std::atomic<bool> stop = false;
  std::jthread loader([&] {
    while (!stop) {
      EXPECT_FALSE(item->smallThumbnail().isNull());
    }
  });
  for (int i = 0; i < 2000; ++i) {
    item->unloadSmallThumbnail();
    const QImage loaded = item->smallThumbnailIfLoaded();
    EXPECT_TRUE(loaded.isNull() || loaded.size() == QSize(249, 187));
  }
  // The jthread joins when it goes out of scope. The loop tests only this flag, so it must be set
  // before then or the join would not return.
  stop = true;
}

// The item's folder is removed with everything in it, and the root stays. A record whose path lies
// outside the root is refused with NotAnItem, and so is one whose file name does not match its
// numbered folder.
TEST_F(BinItemTest, DeletesOnlyItsOwnNumberedFolder) {
  const QString media = HistoryFiles::writeItem(root, 6, "png", {{"name", "n"}});
  auto item = BinItem::binItemWithMedia(media, {{"name", "n"}});
  // A record pointing somewhere else (a tampered file path) deletes nothing there.
  const QString elsewhere = home.file("Documents");
  HistoryFiles::writeItem(elsewhere, 7, "png", {{"name", "x"}});
  BinItem stranger(CaptureInfo::create());
  stranger.captureInfo()->setFilePath(elsewhere + "/00000007/00000007.png");
  const auto refused = stranger.deleteFiles(root);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, BinError::Kind::NotAnItem);
  EXPECT_TRUE(QFile::exists(elsewhere + "/00000007/00000007.png"));
  BinItem wrongName(CaptureInfo::create());
  wrongName.captureInfo()->setFilePath(root + "/00000006/other.png");
  EXPECT_FALSE(wrongName.deleteFiles(root).has_value());

  ASSERT_TRUE(item->deleteFiles(root).has_value());
  EXPECT_FALSE(QFileInfo::exists(root + "/00000006"));
  EXPECT_TRUE(QFileInfo(root).isDir());
}

}  // namespace
}  // namespace vesk
