#pragma once

#include "capturekit/HVNImage.h"
#include "capturekit/RecordingError.h"
#include "capturekit/WorkerPool.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <vector>

struct libdeflate_compressor;

namespace vesk {

// Encoder of the Screen Video codec (SWF/FLV codec 3): the picture is cut into blocks from the
// bottom-left corner, each block's BGR rows (bottom row first) are zlib-compressed on their own,
// and a block equal to the previous frame's is sent as an empty block. Blocks are compressed in
// parallel; every worker keeps one compressor and one scratch block for the whole recording.
// `encode` is called from one thread at a time.
class ScreenVideoEncoder {
 public:
  struct Options {
    std::uint32_t blockSize = 64;       // pixels, a multiple of 16 up to 256
    int compressionLevel = 6;           // 1 (fastest) .. 12 (smallest)
    unsigned workers = WorkerPool::defaultWorkers();
  };

  // Frame sizes above 4095 pixels, or a block size the codec cannot express, are refused.
  static std::expected<std::unique_ptr<ScreenVideoEncoder>, RecordingError> create(
      std::uint32_t width, std::uint32_t height, Options options);
  ScreenVideoEncoder(std::uint32_t width, std::uint32_t height, Options options);
  ~ScreenVideoEncoder();
  ScreenVideoEncoder(const ScreenVideoEncoder &) = delete;
  ScreenVideoEncoder &operator=(const ScreenVideoEncoder &) = delete;

  // Appends one packet for `frame` to `out`. Without `previous` every block is sent (a key frame);
  // with it, blocks whose pixels equal it are sent empty. Frames are 4 bytes per pixel in one of
  // the HVNPixelFormat byte orders and of the encoder's size.
  std::expected<void, RecordingError> encode(const HVNImage &frame, const HVNImage *previous,
                                             std::vector<std::uint8_t> &out);

  std::uint32_t width() const { return mWidth; }
  std::uint32_t height() const { return mHeight; }

 private:
  struct Worker;
  struct Block {
    std::uint32_t x = 0, topRow = 0, width = 0, height = 0;   // top-row in the frame's row order
    std::vector<std::uint8_t> data;                             // compressed; empty when unchanged
  };
  void encodeBlock(Block &block, Worker &worker, const HVNImage &frame, const HVNImage *previous,
                   int r, int g, int b);

  std::uint32_t mWidth;
  std::uint32_t mHeight;
  Options mOptions;
  std::vector<Block> mBlocks;   // in the codec's order: bottom row of blocks first
  std::vector<std::unique_ptr<Worker>> mWorkers;
  WorkerPool mPool;
};

}  // namespace vesk
