#include "platform/GZData.h"

#include <QFile>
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

constexpr unsigned kBlockSize = 128 * 1024;

std::unexpected<GzipError> failure(GzipError::Kind kind, const QString &path, const QString &why) {
  return std::unexpected(GzipError{kind, QStringLiteral("%1: %2").arg(path, why)});
}

}  // namespace

std::expected<QByteArray, GzipError> dataWithContentsOfGzipFile(const QString &path) {
  errno = 0;
  GzFile file(gzopen(QFile::encodeName(path).constData(), "rb"));
  if (!file) {
    return failure(GzipError::Kind::Unreadable, path,
                   QString::fromLocal8Bit(std::strerror(errno ? errno : ENOMEM)));
  }
  gzbuffer(file.get(), kBlockSize);
  QByteArray data;
  for (;;) {
    const qsizetype used = data.size();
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
  if (data.isEmpty() && gzdirect(file.get()) != 0) {
    return failure(GzipError::Kind::NotGzip, path, QStringLiteral("empty, not in gzip format"));
  }
  return data;
}

}  // namespace vesk::GZData
