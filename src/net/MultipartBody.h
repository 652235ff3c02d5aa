#pragma once

#include <QByteArray>
#include <cstddef>
#include <vector>

#include "net/RESTParameters.h"

namespace vesk {

// The multipart/form-data body of a REST POST, in the services' own form: a fixed boundary, lines
// ending in a single line feed (but the CR LF after a file's bytes), string parameters first, then
// the file parts named by their parameter. The file bytes are not copied: the body is a list of
// shared segments read out in turn.
class MultipartBody {
 public:
  static constexpr const char *kBoundary = "KRENTERPRISE_MIME_200612081242";

  // String parameters are every non-QByteArray entry (formatted as text); file parts the
  // QByteArray entries.
  static MultipartBody create(const RESTParameters &stringParameters,
                              const RESTParameters &dataParameters);

  static QByteArray contentType();  // "multipart/form-data; boundary=..."
  qint64 size() const { return mSize; }

  // Copies up to `capacity` bytes from `offset` on into `buffer`; returns the count.
  std::size_t read(qint64 offset, char *buffer, std::size_t capacity) const;
  // The whole body in one array (tests and logs only: it copies the file bytes).
  QByteArray toByteArray() const;

 private:
  void append(const QByteArray &segment);

  std::vector<QByteArray> mSegments;
  qint64 mSize = 0;
};

}  // namespace vesk
