/*
 * Implements HVNImage, a 4-byte-per-pixel picture that either owns zeroed, 64-byte-aligned memory
 * or borrows a caller's pointer, plus QImage and AVFrame views that are built on demand over that
 * same memory without copying it. Whatever frees the memory or reorders its bytes drops the views
 * first, and the next getter builds new ones. Blending, PPM output and format mapping go through
 * small tables for the four known channel orders; other formats are refused with an error or an
 * exception.
 */
#include "capturekit/HVNImage.h"

#include "capturekit/FFmpegLibrary.h"
#include "capturekit/SetupException.h"
#include "platform/AtomicFile.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace vesk {
namespace {

// Byte offsets of the alpha and colour channels within a pixel of each format.
struct ChannelOffsets {
  int a, r, g, b;
};

// For example, BGRA keeps blue in byte 0 and alpha in byte 3 of each pixel.
std::optional<ChannelOffsets> channelOffsets(std::uint32_t pixelFormat) {
  switch (pixelFormat) {
    case HVNPixelFormat::ARGB32: return ChannelOffsets{0, 1, 2, 3};
    case HVNPixelFormat::BGRA: return ChannelOffsets{3, 2, 1, 0};
    case HVNPixelFormat::RGBA: return ChannelOffsets{3, 0, 1, 2};
    case HVNPixelFormat::ABGR: return ChannelOffsets{0, 3, 2, 1};
    default: return std::nullopt;
  }
}

// FFmpeg's byte-ordered formats with the same names; no match makes
// createPixelBufferWithPixelFormat throw.
std::optional<AVPixelFormat> avPixelFormat(std::uint32_t pixelFormat) {
  switch (pixelFormat) {
    case HVNPixelFormat::ARGB32: return AV_PIX_FMT_ARGB;
    case HVNPixelFormat::BGRA: return AV_PIX_FMT_BGRA;
    case HVNPixelFormat::RGBA: return AV_PIX_FMT_RGBA;
    case HVNPixelFormat::ABGR: return AV_PIX_FMT_ABGR;
    default: return std::nullopt;
  }
}

// Only these formats get a QImage view; for any other format getImageView returns null.
std::optional<QImage::Format> qImageFormat(std::uint32_t pixelFormat) {
  if (pixelFormat == HVNPixelFormat::RGBA) return QImage::Format_RGBA8888;
  // Qt's RGB32 is a native-endian 0xffRRGGBB word: B,G,R and a fourth byte in memory on
  // little-endian machines. Opaque, as every frame is: a frame grabbed in place holds whatever the
  // X server leaves in that byte, which painting onto the frame must not take for transparency.
  if (pixelFormat == HVNPixelFormat::BGRA && Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
    return QImage::Format_RGB32;
  return std::nullopt;
}

// Pixel memory is aligned for vector loads, which the encoders' row loops use.
constexpr std::size_t kAlignment = 64;

std::uint8_t *allocateZeroed(std::size_t bytes) {
  // Rounds up to whole 64-byte blocks, as aligned_alloc requires: 100 bytes become 128, and 0
  // bytes become 64 so the allocation is never empty.
  const std::size_t rounded = std::max<std::size_t>((bytes + kAlignment - 1) / kAlignment, 1) * kAlignment;
  auto *memory = static_cast<std::uint8_t *>(std::aligned_alloc(kAlignment, rounded));
  if (!memory) throw std::bad_alloc();
  // The whole rounded block is zeroed, padding included.
  std::memset(memory, 0, rounded);
  return memory;
}

}  // namespace

void HVNImage::FrameFree::operator()(AVFrame *frame) const { ffmpeg().av_frame_free(&frame); }

HVNImage::HVNImage(std::uint32_t width, std::uint32_t height, std::uint32_t pixelFormat,
                   std::uint32_t bytesPerPixel, std::uint8_t *data) {
  create(width, height, pixelFormat, bytesPerPixel, data);
}

HVNImage::HVNImage(const tagHVNImageFormat &format) { create(format); }

// The base Object is made fresh and the views are not copied; a source with pixels gives a copy
// that owns its own memory, while a source without pixels gives a copy with the same size but no
// pixels.
HVNImage::HVNImage(const HVNImage &other)
    : Object(),
      mWidth(other.mWidth),
      mHeight(other.mHeight),
      mPixelFormat(other.mPixelFormat),
      mBytesPerPixel(other.mBytesPerPixel),
      mCreated(other.mCreated) {
  if (other.mData) {
    mData = allocateZeroed(byteCount());
    std::memcpy(mData, other.mData, byteCount());
    mOwnsMemory = true;
  }
}

HVNImage::~HVNImage() { destroy(); }

void HVNImage::create(std::uint32_t width, std::uint32_t height, std::uint32_t pixelFormat,
                      std::uint32_t bytesPerPixel, std::uint8_t *data) {
  // Releases any earlier owned memory and drops the views over it before the new size is taken.
  destroy();
  mWidth = width;
  mHeight = height;
  mPixelFormat = pixelFormat;
  mBytesPerPixel = bytesPerPixel;
  // Borrowed memory must outlive the image: destroy never frees it.
  if (data) {
    mData = data;
    mOwnsMemory = false;
  } else {
    mData = allocateZeroed(byteCount());
    mOwnsMemory = true;
  }
  mCreated = true;
}

void HVNImage::create(const tagHVNImageFormat &format) {
  create(format.width, format.height, format.pixelFormat, format.bytesPerPixel);
}

void HVNImage::dropViews() {
  mImageView.reset();
  mPixelBufferView.reset();
  mPixelBufferFormat = 0;
}

void HVNImage::destroy() {
  // Every view refers to the memory about to go, the pixel-buffer view included.
  dropViews();
  // Only owned memory is freed; borrowed memory is just forgotten.
  if (mOwnsMemory) std::free(mData);
  mData = nullptr;
  mOwnsMemory = false;
  mWidth = mHeight = mPixelFormat = mBytesPerPixel = 0;
  mCreated = false;
}

tagHVNImageFormat HVNImage::getFormat() const {
  return {mWidth, mHeight, mPixelFormat, mBytesPerPixel};
}

QImage *HVNImage::getImageView() {
  // Built on the first call and kept until the views are dropped.
  if (!mImageView && mData && mBytesPerPixel == 4) {
    if (auto format = qImageFormat(mPixelFormat))
      mImageView = std::make_unique<QImage>(mData, int(mWidth), int(mHeight), qsizetype(bytesPerRow()),
                                            *format);
  }
  return mImageView.get();
}

AVFrame *HVNImage::createPixelBufferWithPixelFormat(std::uint32_t pixelFormat) {
  // The old view goes first, so a throw below leaves no view for another format behind.
  mPixelBufferView.reset();
  mPixelBufferFormat = 0;
  const auto format = avPixelFormat(pixelFormat);
  if (!format || !mData || mBytesPerPixel != 4)
    throw SetupException("error creating new cv pixel buffer", 0);
  // FFmpeg may not be loaded yet; a load failure becomes a SetupException.
  if (const auto loaded = FFmpegLibrary::load(); !loaded)
    throw SetupException(loaded.error().text.toStdString(), 0);
  std::unique_ptr<AVFrame, FrameFree> frame(ffmpeg().av_frame_alloc());
  if (!frame) throw SetupException("error creating new cv pixel buffer", 0);
  frame->format = *format;
  frame->width = int(mWidth);
  frame->height = int(mHeight);
  // The frame points at the image's own memory with no buffer reference, so freeing the frame
  // leaves the pixels alone.
  frame->data[0] = mData;
  frame->linesize[0] = int(bytesPerRow());
  mPixelBufferView = std::move(frame);
  mPixelBufferFormat = pixelFormat;
  return mPixelBufferView.get();
}

AVFrame *HVNImage::getPixelBufferWithPixelFormat(std::uint32_t pixelFormat) {
  // A cached frame is reused only for the same pixel format; asking for another one replaces it.
  if (mPixelBufferView && mPixelBufferFormat == pixelFormat) return mPixelBufferView.get();
  return createPixelBufferWithPixelFormat(pixelFormat);
}

void HVNImage::flipInPlace() {
  // Rows are swapped pairwise in the same memory, so borrowed memory stays where its owner put it
  // and the image view stays valid.
  if (mData && mHeight > 1) {
    const std::size_t rowBytes = bytesPerRow();
    std::vector<std::uint8_t> spare(rowBytes);
    // With a height of 5, rows 0 and 4 and rows 1 and 3 are swapped, and row 2 stays in place.
    for (std::uint32_t top = 0, bottom = mHeight - 1; top < bottom; ++top, --bottom) {
      std::memcpy(spare.data(), row(top), rowBytes);
      std::memcpy(row(top), row(bottom), rowBytes);
      std::memcpy(row(bottom), spare.data(), rowBytes);
    }
  }
  mPixelBufferView.reset();
  mPixelBufferFormat = 0;
}

bool HVNImage::swapBytes() {
  if (!mData || mBytesPerPixel != 4) return false;
  // Each pixel is reversed as a 4-byte word: B,G,R,A becomes A,R,G,B, which is why BGRA is
  // retagged as ARGB32 below.
  const std::size_t pixels = std::size_t(mWidth) * mHeight;
  for (std::size_t i = 0; i < pixels; ++i) {
    std::uint32_t value;
    std::memcpy(&value, mData + i * 4, 4);
    value = __builtin_bswap32(value);
    std::memcpy(mData + i * 4, &value, 4);
  }
  switch (mPixelFormat) {
    case HVNPixelFormat::ARGB32: mPixelFormat = HVNPixelFormat::BGRA; break;
    case HVNPixelFormat::BGRA: mPixelFormat = HVNPixelFormat::ARGB32; break;
    case HVNPixelFormat::RGBA: mPixelFormat = HVNPixelFormat::ABGR; break;
    case HVNPixelFormat::ABGR: mPixelFormat = HVNPixelFormat::RGBA; break;
    default: break;
  }
  // Both views were made for the old byte order.
  dropViews();
  return true;
}

std::expected<void, RecordingError> HVNImage::blitOnto(HVNImage &destination) const {
  // Without pixels on either side this is an error, not a silent no-op.
  if (!mData || !destination.mData)
    return recordingFailure(RecordingError::Kind::Unsupported,
                            QStringLiteral("An image without pixels cannot be copied"));
  // Only the size and pixel width are compared; the bytes are copied unchanged, whatever the two
  // pixel formats are.
  if (destination.mWidth != mWidth || destination.mHeight != mHeight ||
      destination.mBytesPerPixel != mBytesPerPixel)
    return recordingFailure(RecordingError::Kind::Unsupported,
                            QStringLiteral("Cannot copy a %1x%2 image onto a %3x%4 one")
                                .arg(mWidth)
                                .arg(mHeight)
                                .arg(destination.mWidth)
                                .arg(destination.mHeight));
  std::memcpy(destination.mData, mData, byteCount());
  return {};
}

std::expected<void, RecordingError> HVNImage::alphaBlit(const HVNImage &source,
                                                        const tagHVNRect &rect) {
  const auto to = channelOffsets(mPixelFormat);
  const auto from = channelOffsets(source.mPixelFormat);
  if (!to || !from || mBytesPerPixel != 4 || source.mBytesPerPixel != 4)
    return recordingFailure(RecordingError::Kind::Unsupported,
                            QStringLiteral("Unsupported pixel formats for blending"));
  // The formats are checked first, so a mismatch is reported even when there are no pixels to
  // draw.
  if (!mData || !source.mData) return {};
  // The part of rect that lies on this image and is covered by the source. 64-bit sums: a rect
  // near the 32-bit limits must not wrap around into the image.
  const std::int64_t left = std::max<std::int64_t>(rect.x, 0);
  const std::int64_t top = std::max<std::int64_t>(rect.y, 0);
  // Example: rect x = -3 and width 10, source width 10, image width 8 give left 0 and right min(7,
  // 7, 8) = 7, so columns 0 to 6 are drawn from source columns 3 to 9.
  const std::int64_t right = std::min<std::int64_t>({std::int64_t(rect.x) + std::max(rect.width, 0),
                                                     std::int64_t(rect.x) + source.mWidth, mWidth});
  const std::int64_t bottom = std::min<std::int64_t>({std::int64_t(rect.y) + std::max(rect.height, 0),
                                                      std::int64_t(rect.y) + source.mHeight, mHeight});
  for (std::int64_t y = top; y < bottom; ++y) {
    std::uint8_t *d = row(std::uint32_t(y)) + left * 4;
    // The source is read at the same spot relative to the rect's corner, which may lie off the
    // image.
    const std::uint8_t *s = source.row(std::uint32_t(y - rect.y)) + (left - rect.x) * 4;
    for (std::int64_t x = left; x < right; ++x, d += 4, s += 4) {
      const unsigned a = s[from->a];
      const unsigned inverse = 255 - a;
      // Straight-alpha mix: source 200 at alpha 128 over destination 0 gives 200 × 128 / 255 =
      // 100.
      d[to->r] = std::uint8_t((s[from->r] * a + d[to->r] * inverse) / 255);
      d[to->g] = std::uint8_t((s[from->g] * a + d[to->g] * inverse) / 255);
      d[to->b] = std::uint8_t((s[from->b] * a + d[to->b] * inverse) / 255);
      // The destination takes the source's alpha rather than a combined one.
      d[to->a] = std::uint8_t(a);
    }
  }
  return {};
}

std::expected<void, RecordingError> HVNImage::writePPM(const QString &path) const {
  const auto offsets = channelOffsets(mPixelFormat);
  if (!offsets || mBytesPerPixel != 4 || !mData)
    return recordingFailure(RecordingError::Kind::Unsupported,
                            QStringLiteral("Unsupported pixel format for PPM"));
  // Plain-text P3 header; alpha is not written.
  QByteArray text = QByteArrayLiteral("P3\n") + QByteArray::number(mWidth) + ' ' +
                    QByteArray::number(mHeight) + "\n255\n";
  // Reserves room for each channel's value (up to three digits) and a space.
  text.reserve(text.size() + qsizetype(byteCount()) * 4);
  for (std::uint32_t y = 0; y < mHeight; ++y) {
    const std::uint8_t *p = row(y);
    for (std::uint32_t x = 0; x < mWidth; ++x, p += 4) {
      for (int channel : {offsets->r, offsets->g, offsets->b}) {
        text += QByteArray::number(p[channel]);
        text += ' ';
      }
    }
    text += '\n';
  }
  // The file is written with mode 0644; a write failure is reported as a File error with its text.
  if (auto written = AtomicFile::write(path, text, 0644); !written)
    return recordingFailure(RecordingError::Kind::File, written.error());
  return {};
}

}  // namespace vesk
