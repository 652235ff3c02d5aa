#include <gtest/gtest.h>

#include <QSignalSpy>

#include "support/history/HistoryFiles.h"
#include "history/Bin.h"
#include "history/BinThumbnailCache.h"
#include "support/TempHome.h"
#include "support/Wait.h"

namespace vesk {
namespace {

using test::HistoryFiles;

class BinThumbnailCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bin = std::make_unique<Bin>();
    ASSERT_TRUE(bin->historyIsAvailable().has_value());
    for (int i = 0; i < 5; ++i) {
      auto path = bin->tempImageFilepath();
      ASSERT_TRUE(path.has_value());
      ASSERT_TRUE(HistoryFiles::writePng(*path, {400 + i, 300}));
      auto capture = CaptureInfo::create();
      capture->setFilePath(*path);
      capture->setSize(QSizeF(400 + i, 300));
      capture->setIsDirty(true);
      ASSERT_TRUE(bin->addItemWithCaptureInfo(capture).has_value());
    }
    bin->unloadSmallThumbnails();
  }

  test::TempHome home;
  std::unique_ptr<Bin> bin;
};

TEST_F(BinThumbnailCacheTest, DecodesWhatIsAskedForOnAWorkerWithinItsCapacity) {
  BinThumbnailCache cache(3);
  QSignalSpy loaded(&cache, &BinThumbnailCache::thumbnailsLoaded);
  const auto &items = bin->binItems();
  cache.request(items);  // five asked for, room for three: the first three
  ASSERT_TRUE(test::waitUntil([&] { return cache.decodedCount() == 3; }));
  test::pauseFor(100);  // and no more: the two past the capacity are not decoded
  EXPECT_EQ(cache.decodedCount(), 3u);
  EXPECT_GE(loaded.count(), 1);
  for (int i = 0; i < 3; ++i) {
    const QImage image = cache.lookup(*items[std::size_t(i)]);
    ASSERT_FALSE(image.isNull()) << i;
    EXPECT_TRUE(image.width() <= 250 && image.height() <= 187 &&
                image.width() >= 248);  // the small one
    EXPECT_TRUE(
        items[std::size_t(i)]->smallThumbnailIfLoaded().isNull());  // the item keeps no copy
  }
  EXPECT_TRUE(cache.lookup(*items[3]).isNull());

  // Items 0 and 2 drawn again; asking for item 4 lets the least recently drawn (1) go.
  cache.lookup(*items[0]);
  cache.lookup(*items[2]);
  cache.request({items[4]});
  ASSERT_TRUE(test::waitUntil([&] { return cache.decodedCount() == 4; }));
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_TRUE(cache.lookup(*items[1]).isNull());
  EXPECT_FALSE(cache.lookup(*items[4]).isNull());
  EXPECT_FALSE(cache.lookup(*items[0]).isNull());

  // A missing thumbnail file is made again on the worker.
  QFile::remove(items[3]->smallThumbnailPath());
  cache.request({items[3]});
  EXPECT_TRUE(test::waitUntil([&] { return !cache.lookup(*items[3]).isNull(); }));
  EXPECT_TRUE(QFile::exists(items[3]->smallThumbnailPath()));
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
}

TEST_F(BinThumbnailCacheTest, ACacheDestroyedWhileDecodingStopsCleanly) {
  auto cache = std::make_unique<BinThumbnailCache>(100);
  std::vector<BinItem::Ptr> many;
  for (int i = 0; i < 50; ++i)
    many.insert(many.end(), bin->binItems().begin(), bin->binItems().end());
  cache->request(many);
  cache.reset();  // joins the worker; a result it still hands over finds nobody
  EXPECT_TRUE(test::waitForQueuedCalls());
}

}  // namespace
}  // namespace vesk
