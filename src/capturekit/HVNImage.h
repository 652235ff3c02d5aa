#pragma once

#include "capturekit/Object.h"
#include "capturekit/RecordingError.h"

#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>

struct AVFrame;

namespace vesk {

// Pixel-format codes of the recording path (four-character codes; 32 is 32-bit ARGB). Each names a
// byte order in memory: ARGB32 is A,R,G,B; BGRA is B,G,R,A (what a 24/32-bit X server delivers on
// little-endian machines); RGBA is R,G,B,A; ABGR is A,B,G,R.
namespace HVNPixelFormat {
inline constexpr std::uint32_t ARGB32 = 32;
inline constexpr std::uint32_t BGRA = 0x42475241;   // 'BGRA'
inline constexpr std::uint32_t RGBA = 0x52474241;   // 'RGBA'
inline constexpr std::uint32_t ABGR = 0x41424752;   // 'ABGR'
}  // namespace HVNPixelFormat

struct tagHVNImageFormat {
  std::uint32_t width = 0;           // pixels
  std::uint32_t height = 0;          // pixels
  std::uint32_t pixelFormat = 0;     // HVNPixelFormat code
  std::uint32_t bytesPerPixel = 0;
  bool operator==(const tagHVNImageFormat &) const = default;
};

struct tagHVNRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The pixel buffer of the recording path: width x height pixels, rows one after another without
// padding, in memory the image owns or borrows. Views over that memory (a QImage to paint on or
// read, an AVFrame for FFmpeg) are made on demand and never outlive it: whatever replaces or frees
// the memory drops them first. Used by one thread at a time (a frame buffer belongs to the thread
// that fills or encodes it); only its reference count is shared.
class HVNImage : public virtual Object {
 public:
  HVNImage() = default;
  HVNImage(std::uint32_t width, std::uint32_t height, std::uint32_t pixelFormat,
           std::uint32_t bytesPerPixel, std::uint8_t *data = nullptr);
  explicit HVNImage(const tagHVNImageFormat &format);
  // A deep copy with memory of its own and no views.
  HVNImage(const HVNImage &other);
  // Assigning would leave two images freeing one memory; copy-construct instead.
  HVNImage &operator=(const HVNImage &) = delete;
  ~HVNImage() override;

  // With `data` the image uses that memory and never frees it; without, it owns zero-filled memory.
  // An image that already had memory is destroyed first.
  void create(std::uint32_t width, std::uint32_t height, std::uint32_t pixelFormat,
              std::uint32_t bytesPerPixel, std::uint8_t *data = nullptr);
  void create(const tagHVNImageFormat &format);
  // Drops every view, frees owned memory and zeroes the format.
  void destroy();

  tagHVNImageFormat getFormat() const;
  std::uint32_t width() const { return mWidth; }
  std::uint32_t height() const { return mHeight; }
  std::uint32_t pixelFormat() const { return mPixelFormat; }
  std::uint32_t bytesPerPixel() const { return mBytesPerPixel; }
  std::size_t bytesPerRow() const { return std::size_t(mWidth) * mBytesPerPixel; }
  std::size_t byteCount() const { return bytesPerRow() * mHeight; }
  bool isCreated() const { return mCreated; }
  bool ownsMemory() const { return mOwnsMemory; }
  std::uint8_t *data() { return mData; }
  const std::uint8_t *data() const { return mData; }
  std::uint8_t *row(std::uint32_t y) { return mData + y * bytesPerRow(); }
  const std::uint8_t *row(std::uint32_t y) const { return mData + y * bytesPerRow(); }

  // A QImage over the pixel memory (painting on it draws into the image); null for a format Qt
  // has no byte order for (ARGB32, ABGR) or without memory. Kept until the memory goes.
  QImage *getImageView();

  // An AVFrame over the pixel memory in the given format (no copy, no buffer reference); throws
  // SetupException when the format has no FFmpeg equivalent or there is no memory.
  AVFrame *createPixelBufferWithPixelFormat(std::uint32_t pixelFormat);
  // The existing view when it was made with `pixelFormat`, else a new one.
  AVFrame *getPixelBufferWithPixelFormat(std::uint32_t pixelFormat);
  AVFrame *getPixelBuffer() { return getPixelBufferWithPixelFormat(mPixelFormat); }
  void init() { createPixelBufferWithPixelFormat(mPixelFormat); }

  // Reverses the row order in place; the pixel-buffer view is dropped.
  void flipInPlace();
  // Reverses the four bytes of every pixel (ARGB32 <-> BGRA, RGBA <-> ABGR) and updates the format
  // code to match. False for images that are not 4 bytes per pixel.
  bool swapBytes();
  // Copies these pixels into `destination`, which must have the same size and bytes per pixel.
  std::expected<void, RecordingError> blitOnto(HVNImage &destination) const;
  // Composites `source` over this image with its top-left corner at (rect.x, rect.y), inside rect,
  // clipped to both images. Colours are (s * a + d * (255 - a)) / 255; the result's alpha is the
  // source's. Both images must be 4 bytes per pixel in one of the HVNPixelFormat byte orders.
  std::expected<void, RecordingError> alphaBlit(const HVNImage &source, const tagHVNRect &rect);
  // Writes a plain-text PPM (P3) of the colour channels, atomically.
  std::expected<void, RecordingError> writePPM(const QString &path) const;

 private:
  void dropViews();

  struct FrameFree {
    void operator()(AVFrame *frame) const;
  };

  std::uint8_t *mData = nullptr;
  std::uint32_t mWidth = 0;
  std::uint32_t mHeight = 0;
  std::uint32_t mPixelFormat = 0;
  std::uint32_t mBytesPerPixel = 0;
  std::unique_ptr<QImage> mImageView;
  bool mCreated = false;
  bool mOwnsMemory = false;
  std::unique_ptr<AVFrame, FrameFree> mPixelBufferView;
  std::uint32_t mPixelBufferFormat = 0;
};

}  // namespace vesk
