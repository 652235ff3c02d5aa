/*
 * Tests the screen video encoder's packet layout, its sending of unchanged blocks as empty against
 * a previous frame, that its output does not depend on the worker count, and its refusal of sizes
 * it cannot encode, and that WorkerPool runs every task exactly once.
 */
#include "SyntheticFrames.h"
#include "capturekit/ScreenVideoEncoder.h"
#include "capturekit/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>

namespace vesk {
namespace {

struct Blocks {
  int total = 0;
  int empty = 0;
};

// Walks a packet's block list: 4 header bytes, then per block a 16-bit size and that many bytes.
Blocks blocksOf(const std::vector<std::uint8_t> &packet) {
  Blocks blocks;
  // The walk stops once fewer than two bytes remain; a size that runs past the end pushes `at`
  // beyond the packet and also ends it.
  for (std::size_t at = 4; at + 2 <= packet.size();) {
    const std::size_t size = std::size_t(packet[at]) << 8 | packet[at + 1];
    ++blocks.total;
    blocks.empty += size == 0;
    at += 2 + size;
  }
  return blocks;
}

TEST(ScreenVideoEncoder, HeaderNamesBlockAndPictureSizes) {
  auto encoder = ScreenVideoEncoder::create(200, 150, {64, 6, 2});
  ASSERT_TRUE(encoder.has_value());
  std::vector<std::uint8_t> packet;
  ASSERT_TRUE((*encoder)->encode(*test::movingScene(200, 150, 0), nullptr, packet).has_value());
  ASSERT_GE(packet.size(), 4u);
  // The top 4 bits hold the block side as side / 16 - 1 and the low 12 bits the picture size: 64
  // gives 3, so 0x3000 | 200.
  EXPECT_EQ((packet[0] << 8 | packet[1]), (3 << 12) | 200);   // 64 / 16 - 1 = 3
  EXPECT_EQ((packet[2] << 8 | packet[3]), (3 << 12) | 150);
  // 200 x 150 in 64-pixel blocks is 4 columns by 3 rows, the edge blocks short.
  EXPECT_EQ(blocksOf(packet).total, 4 * 3);
  EXPECT_EQ(blocksOf(packet).empty, 0);
}

TEST(ScreenVideoEncoder, UnchangedBlocksAreSentEmptyBetweenKeyFrames) {
  auto encoder = ScreenVideoEncoder::create(640, 480, {64, 6, 3});
  ASSERT_TRUE(encoder.has_value());
  auto first = test::movingScene(640, 480, 0);
  auto second = test::movingScene(640, 480, 1);   // the square moved 8 pixels
  std::vector<std::uint8_t> key, inter, same;
  ASSERT_TRUE((*encoder)->encode(*second, nullptr, key).has_value());
  ASSERT_TRUE((*encoder)->encode(*second, first.get(), inter).has_value());
  ASSERT_TRUE((*encoder)->encode(*second, second.get(), same).has_value());
  const Blocks interBlocks = blocksOf(inter);
  // The 48-pixel square sits at y 160 and moves from x 0 to x 8, so it touches only block column 0
  // of block rows 2 and 3: at most two blocks differ.
  EXPECT_EQ(interBlocks.total, 10 * 8);
  EXPECT_GE(interBlocks.empty, 10 * 8 - 2);
  EXPECT_LT(interBlocks.empty, 10 * 8);
  EXPECT_EQ(blocksOf(same).empty, 10 * 8);
  EXPECT_LT(inter.size() * 5, key.size());
}

TEST(ScreenVideoEncoder, SameOutputWhateverTheNumberOfWorkers) {
  auto frame = test::movingScene(333, 222, 3);
  std::vector<std::uint8_t> alone, spread;
  ASSERT_TRUE((*ScreenVideoEncoder::create(333, 222, {32, 6, 0}))->encode(*frame, nullptr, alone).has_value());
  ASSERT_TRUE((*ScreenVideoEncoder::create(333, 222, {32, 6, 7}))->encode(*frame, nullptr, spread).has_value());
  EXPECT_EQ(alone, spread);
}

TEST(ScreenVideoEncoder, RefusesWhatTheCodecCannotExpress) {
  // 4096 does not fit the 12-bit size field, height 0 has no blocks, and 24 is not a multiple of
  // 16.
  EXPECT_FALSE(ScreenVideoEncoder::create(4096, 100, {}).has_value());
  EXPECT_FALSE(ScreenVideoEncoder::create(100, 0, {}).has_value());
  EXPECT_FALSE(ScreenVideoEncoder::create(100, 100, {24, 6, 1}).has_value());
  auto encoder = ScreenVideoEncoder::create(100, 100, {});
  std::vector<std::uint8_t> packet;
  EXPECT_FALSE((*encoder)->encode(*test::movingScene(50, 50, 0), nullptr, packet).has_value());
}

TEST(WorkerPool, RunsEveryTaskOnceWithPerWorkerIndices) {
  WorkerPool pool(3);
  // The pool reports one worker more than the number passed, so valid indices here run from 0 to
  // 3.
  ASSERT_EQ(pool.workerCount(), 4u);
  // 200 batches make an occasional doubled or skipped task likely to show.
  for (int batch = 0; batch < 200; ++batch) {
    std::vector<std::atomic<int>> runs(97);
    std::atomic<bool> badWorker{false};
    pool.run(runs.size(), [&](std::size_t task, unsigned worker) {
      runs[task].fetch_add(1);
      if (worker >= pool.workerCount()) badWorker = true;
    });
    for (auto &r : runs) ASSERT_EQ(r.load(), 1);
    ASSERT_FALSE(badWorker);
  }
}

}  // namespace
}  // namespace vesk
