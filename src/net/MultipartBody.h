#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

#include "net/RESTParameters.h"

namespace vesk {

class FileDescriptor;

// A multipart request body, streamed: a list of segments (shared byte arrays, or a whole file
// opened when the body is made and read as the body goes out) with its content type. Nothing is
// copied: a body of a large video costs a few buffers. Any thread; read() may be called from the
// thread that sends it while the body's maker keeps it.
class MultipartBody {
 public:
  // The boundary of the REST services' form bodies.
  static constexpr const char *kBoundary = "KRENTERPRISE_MIME_200612081242";

  // Why a file part could not be made.
  struct FileError {
    QString path;
    QString text;
  };

  // One part of a multipart/related body: its headers ("Name: value") and either its bytes or the
  // whole file at `filePath`.
  struct RelatedPart {
    QList<QByteArray> headers;
    QByteArray bytes;
    QString filePath;
  };

  // multipart/form-data in the REST services' own form: the fixed boundary, lines ending in a
  // single line feed (but the CR LF after a file's bytes), string parameters first, then the file
  // parts named by their parameter. String parameters are every non-QByteArray entry (formatted as
  // text); file parts the QByteArray entries.
  static MultipartBody create(const RESTParameters &stringParameters,
                              const RESTParameters &dataParameters);
  // multipart/related (RFC 2387) with CR LF lines, as the video service reads it.
  static std::expected<MultipartBody, FileError> related(const QByteArray &boundary,
                                                         const std::vector<RelatedPart> &parts);

  static QByteArray contentType();  // of create()'s bodies: "multipart/form-data; boundary=..."
  // This body's content type, boundary included.
  const QByteArray &mimeType() const { return mMimeType; }
  qint64 size() const { return mSize; }

  // Copies up to `capacity` bytes from `offset` on into `buffer`; the count, or nothing when a
  // file part could not be read (it shrank, or the disk failed).
  std::optional<std::size_t> read(qint64 offset, char *buffer, std::size_t capacity) const;
  // The whole body in one array (tests and logs only: it copies the file bytes).
  QByteArray toByteArray() const;

 private:
  struct Segment {
    QByteArray bytes;
    std::shared_ptr<const FileDescriptor> file;  // a file part instead of bytes
    qint64 size = 0;
  };
  void append(const QByteArray &segment);

  QByteArray mMimeType;
  std::vector<Segment> mSegments;
  qint64 mSize = 0;
};

}  // namespace vesk
