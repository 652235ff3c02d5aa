/*
 * Turns each frame into one Screen Video packet. The constructor cuts the picture into blocks and
 * gives every pool worker index its own compressor and scratch buffer. encode finds each color
 * channel's byte position, has the pool compress the blocks in parallel through encodeBlock, then
 * writes the header and each block's 16-bit size and bytes in block order. Blocks keep their
 * compressed bytes between calls, so encode calls must not overlap.
 */
#include "capturekit/ScreenVideoEncoder.h"

#include <libdeflate.h>

#include <cstring>

namespace vesk {

struct ScreenVideoEncoder::Worker {
  explicit Worker(int level) : compressor(libdeflate_alloc_compressor(level)) {}
  ~Worker() { libdeflate_free_compressor(compressor); }
  libdeflate_compressor *compressor;
  std::vector<std::uint8_t> bgr;   // one block's pixels, bottom row first
};

std::expected<std::unique_ptr<ScreenVideoEncoder>, RecordingError> ScreenVideoEncoder::create(
    std::uint32_t width, std::uint32_t height, Options options) {
  // 4095 is the largest value that fits the 12 bits left beside the block-size code in each header
  // field.
  if (width == 0 || height == 0 || width > 4095 || height > 4095)
    return recordingFailure(
        RecordingError::Kind::Unsupported,
        QStringLiteral("Screen Video cannot encode a %1x%2 picture").arg(width).arg(height));
  // The block size is written as blockSize / 16 - 1 in 4 bits, so only 16, 32, ..., 256 fit: 256
  // gives 15.
  if (options.blockSize < 16 || options.blockSize > 256 || options.blockSize % 16)
    return recordingFailure(
        RecordingError::Kind::Unsupported,
        QStringLiteral("Invalid Screen Video block size %1").arg(options.blockSize));
  if (options.compressionLevel < 1 || options.compressionLevel > 12)
    return recordingFailure(
        RecordingError::Kind::Unsupported,
        QStringLiteral("Invalid compression level %1").arg(options.compressionLevel));
  return std::make_unique<ScreenVideoEncoder>(width, height, options);
}

ScreenVideoEncoder::ScreenVideoEncoder(std::uint32_t width, std::uint32_t height, Options options)
    : mWidth(width), mHeight(height), mOptions(options), mPool(options.workers) {
  const std::uint32_t size = options.blockSize;
  // Rows of blocks start at the bottom of the picture; the last row (at the top) may be short.
  for (std::uint32_t fromBottom = 0; fromBottom < height; fromBottom += size) {
    // Example: height 100, size 64: the first row has fromBottom 0, height 64, topRow 36; the
    // second has fromBottom 64, height 36, topRow 0.
    const std::uint32_t blockHeight = std::min(size, height - fromBottom);
    for (std::uint32_t x = 0; x < width; x += size)
      mBlocks.push_back({x, height - fromBottom - blockHeight, std::min(size, width - x), blockHeight, {}});
  }
  // One Worker per index the pool can hand a task (its threads plus the caller), so
  // mWorkers[worker] in encode always exists.
  for (unsigned i = 0; i < mPool.workerCount(); ++i) {
    mWorkers.push_back(std::make_unique<Worker>(options.compressionLevel));
    if (!mWorkers.back()->compressor) throw std::bad_alloc();
    mWorkers.back()->bgr.resize(std::size_t(size) * size * 3);
  }
}

ScreenVideoEncoder::~ScreenVideoEncoder() = default;

void ScreenVideoEncoder::encodeBlock(Block &block, Worker &worker, const HVNImage &frame,
                                     const HVNImage *previous, int r, int g, int b) {
  const std::size_t offset = std::size_t(block.x) * 4;
  const std::size_t bytes = std::size_t(block.width) * 4;
  // An unchanged block keeps empty data, which encode writes as size 0.
  if (previous) {
    bool same = true;
    for (std::uint32_t y = block.topRow; same && y < block.topRow + block.height; ++y)
      same = std::memcmp(frame.row(y) + offset, previous->row(y) + offset, bytes) == 0;
    if (same) {
      block.data.clear();
      return;
    }
  }
  std::uint8_t *out = worker.bgr.data();
  for (std::uint32_t i = 0; i < block.height; ++i) {
    // i = 0 reads the block's lowest row, topRow + height - 1, so the scratch buffer holds rows
    // bottom first.
    const std::uint8_t *p = frame.row(block.topRow + block.height - 1 - i) + offset;
    for (std::uint32_t x = 0; x < block.width; ++x, p += 4) {
      *out++ = p[b];
      *out++ = p[g];
      *out++ = p[r];
    }
  }
  const std::size_t raw = std::size_t(block.width) * block.height * 3;
  // Sized to libdeflate's worst-case bound for raw bytes so the output fits, then shrunk to the
  // packed length.
  block.data.resize(libdeflate_zlib_compress_bound(worker.compressor, raw));
  const std::size_t packed =
      libdeflate_zlib_compress(worker.compressor, worker.bgr.data(), raw, block.data.data(), block.data.size());
  block.data.resize(packed);
}

std::expected<void, RecordingError> ScreenVideoEncoder::encode(const HVNImage &frame,
                                                               const HVNImage *previous,
                                                               std::vector<std::uint8_t> &out) {
  if (frame.width() != mWidth || frame.height() != mHeight || frame.bytesPerPixel() != 4 || !frame.data())
    return recordingFailure(RecordingError::Kind::Unsupported,
                            QStringLiteral("Frame does not match the encoder's size"));
  // A previous frame of another format or without pixels cannot be compared byte for byte, so
  // every block is sent.
  if (previous && (previous->getFormat() != frame.getFormat() || !previous->data())) previous = nullptr;
  int r, g, b;
  // r, g and b are byte offsets within a 4-byte pixel; for BGRA blue comes first, so b = 0, g = 1,
  // r = 2.
  switch (frame.pixelFormat()) {
    case HVNPixelFormat::BGRA: b = 0, g = 1, r = 2; break;
    case HVNPixelFormat::RGBA: r = 0, g = 1, b = 2; break;
    case HVNPixelFormat::ARGB32: r = 1, g = 2, b = 3; break;
    case HVNPixelFormat::ABGR: b = 1, g = 2, r = 3; break;
    default:
      return recordingFailure(RecordingError::Kind::Unsupported,
                              QStringLiteral("Unsupported pixel format for Screen Video"));
  }
  // Each task writes only its own block, and run returns only after all tasks finish, so the loops
  // below see every block's data.
  mPool.run(mBlocks.size(), [&](std::size_t task, unsigned worker) {
    encodeBlock(mBlocks[task], *mWorkers[worker], frame, previous, r, g, b);
  });

  // Example: block size 64 gives code 3, shifted to 0x3000; width 1920 (0x780) becomes 0x3780,
  // written big-endian as 0x37 0x80.
  const std::uint16_t sizeCode = std::uint16_t((mOptions.blockSize / 16 - 1) << 12);
  const std::uint16_t header[2] = {std::uint16_t(sizeCode | mWidth), std::uint16_t(sizeCode | mHeight)};
  std::size_t total = 4;
  for (const Block &block : mBlocks) total += 2 + block.data.size();
  out.reserve(out.size() + total);
  for (std::uint16_t field : header) {
    out.push_back(std::uint8_t(field >> 8));
    out.push_back(std::uint8_t(field));
  }
  for (const Block &block : mBlocks) {
    // The codec's block sizes are 16 bits: a 256x256 block of noise (196 KiB raw) cannot be sent.
    const std::size_t size = block.data.size();
    if (size > 0xFFFF)
      return recordingFailure(RecordingError::Kind::Codec,
                              QStringLiteral("Screen Video block too large"));
    out.push_back(std::uint8_t(size >> 8));
    out.push_back(std::uint8_t(size));
    out.insert(out.end(), block.data.begin(), block.data.end());
  }
  return {};
}

}  // namespace vesk
