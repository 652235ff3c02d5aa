/*
 * Writes an uncompressed SWF in one pass through a buffered FILE. open writes the header with zero
 * placeholders for the file length and frame count. tag then appends records in either the short
 * or the long header form. write tracks the byte position and, after the first failed write, skips
 * everything else while keeping that errno. Callers can reserve 16-bit fields with nextBodyOffset
 * and patchU16Later. finish appends the End tag, seeks back to apply every patch, and flushes.
 */
#include "capturekit/SWFTagWriter.h"

#include "platform/FileUtilities.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace vesk {

SWFBody &SWFBody::u8(std::uint8_t v) {
  mData.push_back(v);
  return *this;
}
// Low byte first: u16(0x1234) appends 0x34, then 0x12.
SWFBody &SWFBody::u16(std::uint16_t v) { return u8(std::uint8_t(v)).u8(std::uint8_t(v >> 8)); }
SWFBody &SWFBody::u32(std::uint32_t v) { return u16(std::uint16_t(v)).u16(std::uint16_t(v >> 16)); }
SWFBody &SWFBody::bytes(std::span<const std::uint8_t> data) {
  mData.insert(mData.end(), data.begin(), data.end());
  return *this;
}
// The string's bytes, then one zero byte.
SWFBody &SWFBody::text(const std::string &zeroTerminated) {
  mData.insert(mData.end(), zeroTerminated.begin(), zeroTerminated.end());
  return u8(0);
}

std::vector<std::uint8_t> SWFTagWriter::rect(std::int32_t xMin, std::int32_t xMax, std::int32_t yMin,
                                             std::int32_t yMax) {
  // Signed fields: enough bits for the largest magnitude plus the sign.
  int bits = 1;
  for (std::int32_t v : {xMin, xMax, yMin, yMax}) {
    // For a negative value, `~v` gives the magnitude a two's-complement field needs. Example: -5
    // gives 4, which needs 3 bits plus the sign, so 4.
    const std::uint32_t magnitude = v < 0 ? std::uint32_t(~v) : std::uint32_t(v);
    // Example: 6400 twips (0x1900) needs 13 bits plus the sign, so 14; all zeros still give 1.
    bits = std::max(bits, 32 - (magnitude ? __builtin_clz(magnitude) : 32) + 1);
  }
  std::vector<std::uint8_t> out;
  std::uint64_t accumulator = 0;
  int filled = 0;
  // Bits go in most significant first, and a byte is appended every time 8 have gathered.
  auto put = [&](std::uint32_t value, int width) {
    for (int i = width - 1; i >= 0; --i) {
      accumulator = (accumulator << 1) | ((value >> i) & 1);
      if (++filled == 8) {
        out.push_back(std::uint8_t(accumulator));
        accumulator = 0;
        filled = 0;
      }
    }
  };
  put(std::uint32_t(bits), 5);
  for (std::int32_t v : {xMin, xMax, yMin, yMax}) put(std::uint32_t(v), bits);
  // The last partial byte is padded with zero bits on the right. Example: 5 + 4 × 14 = 61 bits
  // makes 8 bytes, the last one with 3 padding bits.
  if (filled) out.push_back(std::uint8_t(accumulator << (8 - filled)));
  return out;
}

std::expected<std::unique_ptr<SWFTagWriter>, RecordingError> SWFTagWriter::open(
    int fd, const Header &header) {
  // The duplicate belongs to the FILE and closes with it, so the caller's descriptor stays open.
  // "w+b" through fdopen does not truncate the file.
  const int own = ::dup(fd);
  std::FILE *file = own >= 0 ? ::fdopen(own, "w+b") : nullptr;
  if (!file) {
    if (own >= 0) ::close(own);
    return recordingFailure(
        RecordingError::Kind::File,
        QStringLiteral("Cannot open the movie: %1").arg(FileUtilities::errnoText(errno)));
  }
  std::setvbuf(file, nullptr, _IOFBF, 1 << 20);
  std::unique_ptr<SWFTagWriter> writer(new SWFTagWriter(file));
  SWFBody head;
  // The 32-bit length at offsets 4 to 7 is patched by finish.
  head.u8('F').u8('W').u8('S').u8(header.version).u32(0);   // length patched at the end
  head.bytes(rect(0, std::int32_t(header.widthTwips), 0, std::int32_t(header.heightTwips)));
  // The clamp keeps the 8.8 value within 16 bits. Example: 10 fps gives 2560 (0x0A00).
  const double rate = std::clamp(header.frameRate, 1.0 / 256, 255.0);
  head.u16(std::uint16_t(std::lround(rate * 256)));   // 8.8 fixed point
  // The frame count follows the signature, version, length, RECT and rate.
  writer->mFrameCountOffset = head.size();
  head.u16(0);
  writer->write(head.data().data(), head.size());
  return writer;
}

SWFTagWriter::~SWFTagWriter() = default;

void SWFTagWriter::write(const void *data, std::size_t size) {
  // After a failure, nothing more is written; mErrno keeps the first error for finish.
  if (mFailed || size == 0) return;
  if (std::fwrite(data, 1, size, mFile.get()) != size) {
    mFailed = true;
    mErrno = errno;
    return;
  }
  mPosition += size;
}

bool SWFTagWriter::longHeader(std::uint16_t code, std::size_t bodySize) {
  // Tags with a body of 63 bytes or more, and every video frame (players expect it), get the long
  // form of the record header.
  return bodySize >= 0x3F || code == SWFTag::VideoFrame;
}

void SWFTagWriter::tag(std::uint16_t code, std::span<const std::uint8_t> body) {
  if (!longHeader(code, body.size())) {
    // The short form puts the code in the upper 10 bits and the length in the lower 6; longHeader
    // ensures the length is below 63.
    const std::uint16_t short_ = std::uint16_t(code << 6 | body.size());
    const std::uint8_t bytes[2] = {std::uint8_t(short_), std::uint8_t(short_ >> 8)};
    write(bytes, 2);
  } else {
    // 0x3F in the length bits marks the long form, which is followed by a 32-bit length.
    const std::uint16_t long_ = std::uint16_t(code << 6 | 0x3F);
    const std::uint32_t size = std::uint32_t(body.size());
    const std::uint8_t bytes[6] = {std::uint8_t(long_), std::uint8_t(long_ >> 8), std::uint8_t(size),
                                   std::uint8_t(size >> 8), std::uint8_t(size >> 16), std::uint8_t(size >> 24)};
    write(bytes, 6);
  }
  write(body.data(), body.size());
}

std::uint64_t SWFTagWriter::nextBodyOffset(std::uint16_t code, std::size_t bodySize,
                                           std::size_t offsetInBody) const {
  // Uses the same rule as tag, so the caller must then write a tag with this code and body size
  // for the offset to hold.
  return mPosition + (longHeader(code, bodySize) ? 6 : 2) + offsetInBody;
}

void SWFTagWriter::patchU16Later(std::uint64_t fileOffset, std::uint16_t value) {
  mPatches.emplace_back(fileOffset, value);
}

std::expected<void, RecordingError> SWFTagWriter::finish(std::uint16_t frameCount) {
  // With an empty body, the End tag is two zero bytes in the short form.
  tag(SWFTag::End, std::span<const std::uint8_t>());
  // The header's length field is 32 bits; a longer file keeps the largest value it can hold.
  const std::uint32_t length = std::uint32_t(std::min<std::uint64_t>(mPosition, 0xFFFFFFFFu));
  // Patches are 16 bits wide, so the length goes in as two halves at offsets 4 and 6.
  mPatches.emplace_back(4, std::uint16_t(length));
  mPatches.emplace_back(6, std::uint16_t(length >> 16));
  mPatches.emplace_back(mFrameCountOffset, frameCount);
  for (const auto &[offset, value] : mPatches) {
    if (mFailed) break;
    const std::uint8_t bytes[2] = {std::uint8_t(value), std::uint8_t(value >> 8)};
    if (std::fseek(mFile.get(), long(offset), SEEK_SET) != 0 || std::fwrite(bytes, 1, 2, mFile.get()) != 2) {
      mFailed = true;
      mErrno = errno;
    }
  }
  // The flush pushes the buffered tags to the file before success is reported; the FILE itself
  // closes only when the writer is destroyed.
  if (!mFailed && std::fflush(mFile.get()) != 0) {
    mFailed = true;
    mErrno = errno;
  }
  if (mFailed)
    return recordingFailure(
        RecordingError::Kind::File,
        QStringLiteral("Cannot write the movie: %1").arg(FileUtilities::errnoText(mErrno)));
  return {};
}

}  // namespace vesk
