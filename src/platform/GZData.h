#pragma once

#include <QByteArray>
#include <QString>
#include <expected>

// Reading a whole gzip file into memory with zlib.
namespace vesk::GZData {

struct GzipError {
  enum class Kind {
    Unreadable,  // the file cannot be opened or read
    NotGzip,     // the file is no gzip stream (zlib would pass it through as it stands)
    Corrupt,     // the compressed data or its check sum is wrong
    Truncated,   // the stream ends before its end marker
  };
  Kind kind;
  QString message;
};

// Every byte of the decompressed stream (of each member of a multi-member file), in order. A
// damaged or cut-off stream is an error, never the bytes read so far passed off as the whole.
std::expected<QByteArray, GzipError> dataWithContentsOfGzipFile(const QString &path);

}  // namespace vesk::GZData
