#include "net/MultipartBody.h"

#include <algorithm>
#include <cstring>

namespace vesk {

MultipartBody MultipartBody::create(const RESTParameters &stringParameters,
                                    const RESTParameters &dataParameters) {
  const QByteArray boundary = QByteArrayLiteral("--") + kBoundary;
  MultipartBody body;
  QByteArray strings;
  for (const auto &[name, value] : stringParameters) {
    strings += boundary + '\n';
    strings += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"\n";
    strings += '\n';
    strings += value.toString().toUtf8() + '\n';
  }
  body.append(strings);
  for (const auto &[name, value] : dataParameters) {
    const QByteArray quotedName = '"' + name.toUtf8() + '"';
    body.append(boundary + "\nContent-Disposition: form-data; name=" + quotedName +
                "; filename=" + quotedName + "\nContent-Type: application/octet-stream\n\n");
    body.append(value.toByteArray());
    body.append(QByteArrayLiteral("\r\n"));
  }
  body.append(boundary + "--\n");
  return body;
}

QByteArray MultipartBody::contentType() {
  return QByteArrayLiteral("multipart/form-data; boundary=") + kBoundary;
}

void MultipartBody::append(const QByteArray &segment) {
  if (segment.isEmpty()) return;
  mSegments.push_back(segment);
  mSize += segment.size();
}

std::size_t MultipartBody::read(qint64 offset, char *buffer, std::size_t capacity) const {
  std::size_t copied = 0;
  qint64 segmentStart = 0;
  for (const QByteArray &segment : mSegments) {
    const qint64 segmentEnd = segmentStart + segment.size();
    if (offset < segmentEnd && copied < capacity) {
      const qint64 from = offset - segmentStart;
      const std::size_t count =
          std::min<std::size_t>(capacity - copied, static_cast<std::size_t>(segmentEnd - offset));
      std::memcpy(buffer + copied, segment.constData() + from, count);
      copied += count;
      offset += static_cast<qint64>(count);
    }
    segmentStart = segmentEnd;
    if (copied == capacity) break;
  }
  return copied;
}

QByteArray MultipartBody::toByteArray() const {
  QByteArray all;
  all.reserve(mSize);
  for (const QByteArray &segment : mSegments) all += segment;
  return all;
}

}  // namespace vesk
