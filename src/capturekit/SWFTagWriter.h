#pragma once

#include "capturekit/RecordingError.h"

#include <cstdint>
#include <cstdio>
#include <expected>
#include <memory>
#include <span>
#include <vector>

namespace vesk {

// SWF tag codes this writer uses.
namespace SWFTag {
inline constexpr std::uint16_t End = 0;
inline constexpr std::uint16_t ShowFrame = 1;
inline constexpr std::uint16_t SetBackgroundColor = 9;
inline constexpr std::uint16_t SoundStreamBlock = 19;
inline constexpr std::uint16_t PlaceObject2 = 26;
inline constexpr std::uint16_t SoundStreamHead2 = 45;
inline constexpr std::uint16_t DefineVideoStream = 60;
inline constexpr std::uint16_t VideoFrame = 61;
inline constexpr std::uint16_t FileAttributes = 69;
inline constexpr std::uint16_t Metadata = 77;
}  // namespace SWFTag

// Little-endian tag body under construction.
class SWFBody {
 public:
  SWFBody &u8(std::uint8_t v);
  SWFBody &u16(std::uint16_t v);
  SWFBody &u32(std::uint32_t v);
  SWFBody &bytes(std::span<const std::uint8_t> data);
  SWFBody &text(const std::string &zeroTerminated);
  const std::vector<std::uint8_t> &data() const { return mData; }
  std::size_t size() const { return mData.size(); }

 private:
  std::vector<std::uint8_t> mData;
};

// Writes an uncompressed SWF ("FWS") tag by tag to an open file descriptor and, at the end,
// patches the header's file length and frame count and any 16-bit fields reserved on the way.
// Used by one thread at a time.
class SWFTagWriter {
 public:
  struct Header {
    std::uint8_t version = 8;
    std::uint32_t widthTwips = 0;
    std::uint32_t heightTwips = 0;
    double frameRate = 10.0;
  };

  // Takes a duplicate of `fd`, which must be empty and seekable.
  static std::expected<std::unique_ptr<SWFTagWriter>, RecordingError> open(int fd,
                                                                           const Header &header);
  ~SWFTagWriter();

  void tag(std::uint16_t code, std::span<const std::uint8_t> body);
  void tag(std::uint16_t code, const SWFBody &body) { tag(code, std::span(body.data())); }
  // Offset in the file of the body byte `offsetInBody` of the next tag to be written, for patching.
  std::uint64_t nextBodyOffset(std::uint16_t code, std::size_t bodySize, std::size_t offsetInBody) const;
  void patchU16Later(std::uint64_t fileOffset, std::uint16_t value);
  // Writes the End tag and the patches and flushes. The first write error, if any, is returned.
  std::expected<void, RecordingError> finish(std::uint16_t frameCount);
  bool failed() const { return mFailed; }

  // The header's RECT record: 5-bit field size, then xmin, xmax, ymin, ymax in that many bits.
  static std::vector<std::uint8_t> rect(std::int32_t xMin, std::int32_t xMax, std::int32_t yMin, std::int32_t yMax);

 private:
  struct FileClose {
    void operator()(std::FILE *file) const { std::fclose(file); }
  };
  explicit SWFTagWriter(std::FILE *file) : mFile(file) {}
  void write(const void *data, std::size_t size);
  static bool longHeader(std::uint16_t code, std::size_t bodySize);

  std::unique_ptr<std::FILE, FileClose> mFile;
  std::uint64_t mPosition = 0;
  std::uint64_t mFrameCountOffset = 0;
  std::vector<std::pair<std::uint64_t, std::uint16_t>> mPatches;
  bool mFailed = false;
  int mErrno = 0;
};

}  // namespace vesk
