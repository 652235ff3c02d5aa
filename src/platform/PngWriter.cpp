#include "platform/PngWriter.h"

#include "platform/AtomicFile.h"
#include "platform/UsableCores.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace vesk::PngWriter {

namespace {

constexpr int kMinRowsPerStrip = 32;
constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

void appendBigEndian(QByteArray &out, quint32 value) {
  const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
  out.append(bytes, 4);
}

void appendChunk(QByteArray &out, const char type[4], const QByteArray &data) {
  appendBigEndian(out, quint32(data.size()));
  const qsizetype start = out.size();
  out.append(type, 4);
  out.append(data);
  const auto *crcStart = reinterpret_cast<const Bytef *>(out.constData() + start);
  appendBigEndian(out, quint32(crc32(0, crcStart, uInt(out.size() - start))));
}

// One row's raw bytes (RGB or straight RGBA) from the prepared image.
void rawRow(const QImage &image, int y, int channels, unsigned char *out) {
  const auto *src = reinterpret_cast<const quint32 *>(image.constScanLine(y));
  const int width = image.width();
  if (channels == 3) {
    for (int x = 0; x < width; ++x) {
      const quint32 p = src[x];
      out[0] = static_cast<unsigned char>(p >> 16);
      out[1] = static_cast<unsigned char>(p >> 8);
      out[2] = static_cast<unsigned char>(p);
      out += 3;
    }
  } else {
    for (int x = 0; x < width; ++x) {
      const quint32 p = src[x];
      out[0] = static_cast<unsigned char>(p >> 16);
      out[1] = static_cast<unsigned char>(p >> 8);
      out[2] = static_cast<unsigned char>(p);
      out[3] = static_cast<unsigned char>(p >> 24);
      out += 4;
    }
  }
}

// The Paeth predictor, without a branch (so its loops vectorise): p = a + b - c, and whichever of
// a, b, c is nearest p, in that order on a tie.
inline unsigned char paeth(int a, int b, int c) {
  const int pa = std::abs(b - c);          // |p - a|
  const int pb = std::abs(a - c);          // |p - b|
  const int pc = std::abs(a + b - 2 * c);  // |p - c|
  const int bOrC = pb <= pc ? b : c;
  return static_cast<unsigned char>(((pa <= pb) & (pa <= pc)) ? a : bOrC);
}

// A residual's size as a signed byte, |r|: the smaller of r and its negation, as bytes.
inline unsigned char cost(unsigned char residual) {
  return std::min(residual, static_cast<unsigned char>(-residual));
}

// Sums of one filter's residual sizes over a row; each sum fits 32 bits (at most 128 a byte).
template <typename Residual>
std::uint32_t costOf(std::size_t from, std::size_t length, Residual residual) {
  std::uint32_t sum = 0;
  for (std::size_t i = from; i < length; ++i) sum += cost(residual(i));
  return sum;
}

// Picks the filter with the smallest sum of absolute (signed) residuals, as libpng does, and
// writes the filter byte and the filtered row to `out`. The first pixel, which has no left
// neighbour, is taken apart: the loops over the rest have no branch, so the compiler vectorises
// them; only the chosen filter is written.
void filterRow(const unsigned char *__restrict row, const unsigned char *__restrict prior, std::size_t length,
               int bpp, unsigned char *__restrict out) {
  const std::size_t b = std::min(std::size_t(bpp), length);
  const auto none = [&](std::size_t i) { return row[i]; };
  const auto sub = [&](std::size_t i) { return static_cast<unsigned char>(row[i] - row[i - b]); };
  const auto up = [&](std::size_t i) { return static_cast<unsigned char>(row[i] - prior[i]); };
  const auto average = [&](std::size_t i) {
    return static_cast<unsigned char>(row[i] - ((row[i - b] + prior[i]) >> 1));
  };
  const auto paethOf = [&](std::size_t i) {
    return static_cast<unsigned char>(row[i] - paeth(row[i - b], prior[i], prior[i - b]));
  };
  // The first pixel's bytes: left and upper left are 0, so Sub is None, and Paeth is Up.
  const auto firstAverage = [&](std::size_t i) { return static_cast<unsigned char>(row[i] - (prior[i] >> 1)); };
  const std::array<std::uint32_t, 5> costs = {
      costOf(0, length, none),
      costOf(0, b, none) + costOf(b, length, sub),
      costOf(0, length, up),
      costOf(0, b, firstAverage) + costOf(b, length, average),
      costOf(0, b, up) + costOf(b, length, paethOf),
  };
  const auto best = static_cast<int>(std::ranges::min_element(costs) - costs.begin());
  out[0] = static_cast<unsigned char>(best);
  unsigned char *o = out + 1;
  const auto write = [&](std::size_t from, std::size_t to, auto residual) {
    for (std::size_t i = from; i < to; ++i) o[i] = residual(i);
  };
  switch (best) {
    case 0: write(0, length, none); break;
    case 1: write(0, b, none); write(b, length, sub); break;
    case 2: write(0, length, up); break;
    case 3: write(0, b, firstAverage); write(b, length, average); break;
    default: write(0, b, up); write(b, length, paethOf); break;
  }
}

struct Strip {
  int firstRow = 0;
  int rowCount = 0;
  QByteArray deflated;
  uLong adler = 1;
  uLong filteredBytes = 0;
  QString error;
};

// The strips' output buffers, kept from one encode to the next: a screen's PNG is megabytes, and
// fresh memory costs a page fault every 4 KiB (under the process's memory-map lock, which stalls
// the GUI thread's own faults) at every capture. Only the pages an output reached stay resident.
class StripBuffers {
 public:
  static std::vector<QByteArray> take(std::size_t count) {
    std::lock_guard lock(sMutex);
    std::vector<QByteArray> buffers(count);
    for (QByteArray &buffer : buffers) {
      if (sKept.empty()) break;
      buffer = std::move(sKept.back());
      sKept.pop_back();
    }
    return buffers;
  }
  static void give(std::vector<Strip> &strips) {
    std::lock_guard lock(sMutex);
    for (Strip &strip : strips) {
      if (sKept.size() < kMaxKept) sKept.push_back(std::move(strip.deflated));
    }
  }

 private:
  static constexpr std::size_t kMaxKept = 64;
  static inline std::mutex sMutex;
  static inline std::vector<QByteArray> sKept;
};

// Rows are filtered into a small batch and deflated batch by batch: the whole strip is never
// held filtered, so an encode touches little memory beyond its output.
constexpr int kRowsPerBatch = 8;

void compressStrip(const QImage &image, int channels, int level, bool last, Strip &strip) {
  const std::size_t rowBytes = std::size_t(image.width()) * channels;
  const std::size_t filteredRow = rowBytes + 1;
  std::vector<unsigned char> prior(rowBytes, 0);
  std::vector<unsigned char> row(rowBytes);
  std::vector<unsigned char> batch(std::size_t(kRowsPerBatch) * filteredRow);
  if (strip.firstRow > 0) rawRow(image, strip.firstRow - 1, channels, prior.data());

  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    strip.error = QStringLiteral("deflate could not start");
    return;
  }
  strip.filteredBytes = uLong(strip.rowCount) * uLong(filteredRow);
  // Within a kept buffer's capacity this reallocates nothing; only the pages the output reaches
  // are ever touched.
  strip.deflated.resize(qsizetype(deflateBound(&stream, strip.filteredBytes) + 16));
  stream.next_out = reinterpret_cast<Bytef *>(strip.deflated.data());
  stream.avail_out = uInt(strip.deflated.size());
  bool ok = true;
  for (int r = 0; r < strip.rowCount && ok; r += kRowsPerBatch) {
    const int rows = std::min(kRowsPerBatch, strip.rowCount - r);
    for (int i = 0; i < rows; ++i) {
      rawRow(image, strip.firstRow + r + i, channels, row.data());
      filterRow(row.data(), prior.data(), rowBytes, channels,
                batch.data() + std::size_t(i) * filteredRow);
      std::swap(row, prior);
    }
    const uInt length = uInt(std::size_t(rows) * filteredRow);
    strip.adler = adler32(strip.adler, batch.data(), length);
    stream.next_in = batch.data();
    stream.avail_in = length;
    // Every strip but the last ends byte-aligned on a full flush, so the next strip's blocks
    // follow.
    const bool end = r + rows >= strip.rowCount;
    const int flush = !end ? Z_NO_FLUSH : last ? Z_FINISH : Z_FULL_FLUSH;
    const int result = deflate(&stream, flush);
    ok = stream.avail_in == 0 &&
         (flush == Z_FINISH ? result == Z_STREAM_END : result == Z_OK || result == Z_BUF_ERROR);
  }
  strip.deflated.resize(qsizetype(stream.total_out));
  deflateEnd(&stream);
  if (!ok) strip.error = QStringLiteral("deflate failed");
}

}  // namespace

std::expected<QByteArray, QString> encode(const QImage &source, const Options &options) {
  if (source.isNull() || source.width() <= 0 || source.height() <= 0) {
    return std::unexpected(QStringLiteral("cannot encode an empty image"));
  }
  const bool alpha = source.hasAlphaChannel();
  const QImage image = source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (image.isNull()) return std::unexpected(QStringLiteral("out of memory converting the image"));
  const int channels = alpha ? 4 : 3;
  const int level = std::clamp(options.compressionLevel, 1, 9);

  const int cores = options.threads > 0 ? options.threads : int(usableCores());
  const int stripCount = std::clamp(image.height() / kMinRowsPerStrip, 1, cores);
  std::vector<Strip> strips(static_cast<std::size_t>(stripCount));
  std::vector<QByteArray> buffers = StripBuffers::take(strips.size());
  const int rowsEach = image.height() / stripCount;
  for (int i = 0; i < stripCount; ++i) {
    strips[i].deflated = std::move(buffers[i]);
    strips[i].firstRow = i * rowsEach;
    strips[i].rowCount = i + 1 == stripCount ? image.height() - strips[i].firstRow : rowsEach;
  }
  {
    std::vector<std::jthread> helpers;
    for (int i = 1; i < stripCount; ++i) {
      helpers.emplace_back([&, i] { compressStrip(image, channels, level, i + 1 == stripCount, strips[i]); });
    }
    compressStrip(image, channels, level, stripCount == 1, strips[0]);
  }

  std::size_t deflatedBytes = 0;
  for (const Strip &s : strips) {
    if (!s.error.isEmpty()) {
      const QString error = s.error;
      StripBuffers::give(strips);
      return std::unexpected(error);
    }
    deflatedBytes += std::size_t(s.deflated.size());
  }
  QByteArray png;
  png.reserve(qsizetype(deflatedBytes + 128));
  png.append(reinterpret_cast<const char *>(kSignature.data()), kSignature.size());
  QByteArray header;
  appendBigEndian(header, quint32(image.width()));
  appendBigEndian(header, quint32(image.height()));
  header.append(char(8));                 // bits per channel
  header.append(char(alpha ? 6 : 2));     // RGBA or RGB
  header.append(3, char(0));              // deflate, adaptive filtering, no interlace
  appendChunk(png, "IHDR", header);
  appendChunk(png, "sRGB", QByteArray(1, char(0)));   // perceptual rendering intent

  // The IDAT chunk built in place: zlib header, the strips, their combined Adler-32, the CRC.
  appendBigEndian(png, quint32(2 + deflatedBytes + 4));
  const qsizetype idatStart = png.size();
  png.append("IDAT", 4);
  // zlib header: deflate, 32K window, the level's hint, check bits.
  const unsigned char levelHint = level <= 1 ? 0 : level <= 5 ? 1 : level == 6 ? 2 : 3;
  const unsigned cmf = 0x78;
  unsigned flg = unsigned(levelHint) << 6;
  flg += 31 - ((cmf << 8) + flg) % 31;
  png.append(char(cmf));
  png.append(char(flg));
  uLong adler = strips.front().adler;
  png.append(strips.front().deflated);
  for (std::size_t i = 1; i < strips.size(); ++i) {
    adler = adler32_combine(adler, strips[i].adler, z_off_t(strips[i].filteredBytes));
    png.append(strips[i].deflated);
  }
  appendBigEndian(png, quint32(adler));
  const auto *crcStart = reinterpret_cast<const Bytef *>(png.constData() + idatStart);
  appendBigEndian(png, quint32(crc32(0, crcStart, uInt(png.size() - idatStart))));
  appendChunk(png, "IEND", {});
  StripBuffers::give(strips);
  return png;
}

std::expected<void, QString> writeFile(const QString &path, const QImage &image, unsigned permissions,
                                       const Options &options) {
  auto png = encode(image, options);
  if (!png) return std::unexpected(png.error());
  return AtomicFile::write(path, *png, permissions);
}

}  // namespace vesk::PngWriter
