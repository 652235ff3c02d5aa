/*
 * Builds request bodies as an ordered list of segments, each either bytes or a shared open file
 * descriptor whose size is fixed when the body is made. mSize is the sum of those sizes. create()
 * and related() lay out the parts and append() adds byte segments. read() walks the segments from
 * any byte offset, so a sender can pull the body in chunks, and toByteArray() loops read() to
 * gather the whole body. Because file sizes come from fstat at build time, read() fails on a later
 * short read rather than sending a body of a different length than size() reported.
 */
#include "net/MultipartBody.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/FileUtilities.h"
#include "platform/GuardedFileRead.h"

namespace vesk {

MultipartBody MultipartBody::create(const RESTParameters &stringParameters,
                                    const RESTParameters &dataParameters) {
  // The delimiter line is "--" followed by kBoundary; the closing line adds a trailing "--".
  const QByteArray boundary = QByteArrayLiteral("--") + kBoundary;
  MultipartBody body;
  body.mMimeType = contentType();
  QByteArray strings;
  for (const auto &[name, value] : stringParameters) {
    strings += boundary + '\n';
    strings += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"\n";
    strings += '\n';
    strings += value.toString().toUtf8() + '\n';
  }
  // All string parameters become one segment. With none, the array is empty and append() adds
  // nothing.
  body.append(strings);
  for (const auto &[name, value] : dataParameters) {
    // The parameter name is used both as the field name and as the filename.
    const QByteArray quotedName = '"' + name.toUtf8() + '"';
    body.append(boundary + "\nContent-Disposition: form-data; name=" + quotedName +
                "; filename=" + quotedName + "\nContent-Type: application/octet-stream\n\n");
    body.append(value.toByteArray());
    body.append(QByteArrayLiteral("\r\n"));
  }
  body.append(boundary + "--\n");
  return body;
}

std::expected<MultipartBody, MultipartBody::FileError> MultipartBody::related(
    const QByteArray &boundary, const std::vector<RelatedPart> &parts) {
  MultipartBody body;
  body.mMimeType = "multipart/related; boundary=\"" + boundary + '"';
  // Header text and in-memory bytes build up here across parts. It is flushed only before a file
  // segment and at the end, so consecutive byte parts share one segment.
  QByteArray pending;
  for (const RelatedPart &part : parts) {
    pending += "--" + boundary + "\r\n";
    for (const QByteArray &header : part.headers) pending += header + "\r\n";
    pending += "\r\n";
    if (part.filePath.isEmpty()) {
      pending += part.bytes;
    } else {
      body.append(pending);
      pending.clear();
      // A regular file only, never waiting on a FIFO in a capture's place.
      auto fd = GuardedFileRead::openRegular(part.filePath);
      struct stat status {};
      if (!fd) return std::unexpected(FileError{part.filePath, fd.error().text});
      if (::fstat(fd->get(), &status) != 0) {
        return std::unexpected(FileError{part.filePath, FileUtilities::errnoText(errno)});
      }
      Segment segment;
      // Shared ownership lets every copy of the body use one descriptor, which stays open while
      // any copy lives.
      segment.file = std::make_shared<const FileDescriptor>(std::move(*fd));
      // The size is fixed now. read() later demands exactly this many bytes.
      segment.size = status.st_size;
      body.mSize += segment.size;
      // An empty file adds no segment; its part keeps only its headers and the CR LF that follows.
      if (segment.size > 0) body.mSegments.push_back(std::move(segment));
    }
    pending += "\r\n";
  }
  pending += "--" + boundary + "--\r\n";
  body.append(pending);
  return body;
}

QByteArray MultipartBody::contentType() {
  return QByteArrayLiteral("multipart/form-data; boundary=") + kBoundary;
}

void MultipartBody::append(const QByteArray &segment) {
  if (segment.isEmpty()) return;
  mSegments.push_back({segment, nullptr, segment.size()});
  mSize += segment.size();
}

// Segments entirely before `offset` are skipped. The first overlapping segment is copied from
// `offset - segmentStart`, and later ones from 0 because `offset` advances to their start.
// Example: segments of 10 and 20 bytes, offset 8, capacity 5 copy 2 bytes from the first, then 3
// from the second, and return 5. An offset at or past size() returns 0.
std::optional<std::size_t> MultipartBody::read(qint64 offset, char *buffer,
                                               std::size_t capacity) const {
  std::size_t copied = 0;
  qint64 segmentStart = 0;
  for (const Segment &segment : mSegments) {
    const qint64 segmentEnd = segmentStart + segment.size;
    if (offset < segmentEnd && copied < capacity) {
      const qint64 from = offset - segmentStart;
      const std::size_t count =
          std::min<std::size_t>(capacity - copied, static_cast<std::size_t>(segmentEnd - offset));
      if (segment.file) {
        // A regular file reads short only at its end: one that shrank since the body was made
        // fails the body rather than sending less.
        const ssize_t got = ::pread(segment.file->get(), buffer + copied, count, from);
        if (got < 0 || static_cast<std::size_t>(got) != count) return std::nullopt;
      } else {
        std::memcpy(buffer + copied, segment.bytes.constData() + from, count);
      }
      copied += count;
      offset += static_cast<qint64>(count);
    }
    segmentStart = segmentEnd;
    // Stops once the buffer is full, so later segments are never visited.
    if (copied == capacity) break;
  }
  return copied;
}

QByteArray MultipartBody::toByteArray() const {
  // Left uninitialised because read() fills it; the array is truncated below if reading stops
  // early.
  QByteArray all(mSize, Qt::Uninitialized);
  qint64 done = 0;
  while (done < mSize) {
    const auto got = read(done, all.data() + done, static_cast<std::size_t>(mSize - done));
    // A failed file read or a zero count keeps only what was gathered, so the result can be
    // shorter than size().
    if (!got || *got == 0) {
      all.truncate(done);
      break;
    }
    done += static_cast<qint64>(*got);
  }
  return all;
}

}  // namespace vesk
