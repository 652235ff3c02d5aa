#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace vesk::test {

// A multipart body in the hosting service's own form, parsed byte by byte and strictly: the fixed
// boundary, lines ending in a single line feed, every string part before the file parts, each file
// part named as its parameter with type application/octet-stream and its bytes followed by CR LF,
// and the closing delimiter followed by one line feed and nothing else.
struct FakeMultipart {
  static constexpr const char *kBoundary = "KRENTERPRISE_MIME_200612081242";

  std::vector<std::pair<QString, QString>> strings;
  std::vector<std::pair<QString, QByteArray>> files;
  QString error;  // what was wrong; empty when the body is well formed

  static FakeMultipart parse(const QByteArray &contentType, const QByteArray &body);
};

}  // namespace vesk::test
