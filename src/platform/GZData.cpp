/*
 * Decompresses a whole gzip file into one QByteArray. Space is reserved from the size in the last
 * member's trailer, and the buffer then grows in 1 MiB blocks, each read straight into the array's
 * tail. gzdirect() catches input zlib would pass through uncompressed, and after the loop
 * gzerror()'s code sorts a stop into end, truncation, I/O error or corruption.
 */
#include "platform/GZData.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <zlib.h>

namespace vesk::GZData {

namespace {

struct GzClose {
  void operator()(gzFile file) const { gzclose(file); }
};
using GzFile = std::unique_ptr<gzFile_s, GzClose>;

constexpr unsigned kBlockSize = 1024 * 1024;
// Caps the hint at 1 GiB so a damaged trailer cannot make the reserve huge.
constexpr qint64 kLargestHint = qint64(1) << 30;

// The size the last member says it holds (its trailer keeps it modulo 2^32): room reserved up
// front saves copying a large result as it grows. Only a hint; a wrong one costs nothing else.
qint64 sizeHint(const QString &path) {
  QFile file(path);
  // A file under 18 bytes is too short for a gzip header plus trailer, so it gives no hint.
  if (!file.open(QIODevice::ReadOnly) || file.size() < 18 || !file.seek(file.size() - 4)) {
    return 0;
  }
  const QByteArray tail = file.read(4);
  if (tail.size() != 4) {
    return 0;
  }
  const auto *b = reinterpret_cast<const unsigned char *>(tail.constData());
  // The trailer stores the size little-endian: bytes 00 00 10 00 read as 0x100000, which is 1 MiB.
  const qint64 size = qint64(b[0]) | qint64(b[1]) << 8 | qint64(b[2]) << 16 | qint64(b[3]) << 24;
  return std::min(size, kLargestHint);
}

std::unexpected<GzipError> failure(GzipError::Kind kind, const QString &path, const QString &why) {
  return std::unexpected(GzipError{kind, QStringLiteral("%1: %2").arg(path, why)});
}

}  // namespace

std::expected<QByteArray, GzipError> dataWithContentsOfGzipFile(const QString &path) {
  // Cleared so a gzopen() failure that sets no errno reports ENOMEM's text, not a stale value.
  errno = 0;
  GzFile file(gzopen(QFile::encodeName(path).constData(), "rb"));
  if (!file) {
    return failure(GzipError::Kind::Unreadable, path,
                   QString::fromLocal8Bit(std::strerror(errno ? errno : ENOMEM)));
  }
  gzbuffer(file.get(), 256 * 1024);
  QByteArray data;
  data.reserve(sizeHint(path) + kBlockSize);
  for (;;) {
    const qsizetype used = data.size();
    // The block is grown first and then shrunk to what was read, so the array never holds unread
    // bytes.
    data.resize(used + kBlockSize);
    const int read = gzread(file.get(), data.data() + used, kBlockSize);
    if (read < 0) {
      data.resize(used);
      break;  // the error is read below
    }
    data.resize(used + read);
    if (read == 0) {
      break;
    }
    // A nonzero gzdirect() after data means zlib copied plain bytes, so the file is refused.
    if (gzdirect(file.get()) != 0) {
      return failure(GzipError::Kind::NotGzip, path, QStringLiteral("not in gzip format"));
    }
  }
  int code = Z_OK;
  const char *message = gzerror(file.get(), &code);
  switch (code) {
    case Z_OK:
    case Z_STREAM_END:
      break;
    case Z_BUF_ERROR:  // zlib's word for input that ends inside the stream
      return failure(GzipError::Kind::Truncated, path,
                     QStringLiteral("the compressed data ends early"));
    case Z_ERRNO:
      return failure(GzipError::Kind::Unreadable, path,
                     QString::fromLocal8Bit(std::strerror(errno)));
    default:
      return failure(GzipError::Kind::Corrupt, path, QString::fromLocal8Bit(message));
  }
  // An empty file ends the loop at its first read, before the check inside it, so it is tested
  // here.
  if (data.isEmpty() && gzdirect(file.get()) != 0) {
    return failure(GzipError::Kind::NotGzip, path, QStringLiteral("empty, not in gzip format"));
  }
  return data;
}

}  // namespace vesk::GZData
