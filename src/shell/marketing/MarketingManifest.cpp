/*
 * Parses and validates a marketing manifest. `fromFilePath` reads at most `kMaxBytes` through
 * `GuardedFileRead` and passes the bytes to `fromData`. `fromData` checks size, JSON shape and
 * each message's fields, testing image names with `isPlainImageName`. An oversized file is a
 * `BadManifest` error and an unreadable one a `FileSystem` error.
 */
#include "shell/marketing/MarketingManifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/GuardedFileRead.h"

namespace vesk {

namespace {

std::unexpected<MarketingError> badManifest(const QString &text) {
  return std::unexpected(MarketingError{MarketingError::Kind::BadManifest, text});
}

}  // namespace

// Rejects empty, over-128 and dot-leading names, the manifest's own name, and path, drive, query,
// fragment, percent and control characters. For example, "a.png" passes, "../a.png" fails on the
// leading dot, and "img/a.png" fails on "/".
bool MarketingManifest::isPlainImageName(const QString &name) {
  if (name.isEmpty() || name.size() > 128 || name.startsWith(QLatin1Char('.')) ||
      name == kFileName) {
    return false;
  }
  for (const QChar c : name) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
        c == QLatin1Char('%') || c == QLatin1Char('?') || c == QLatin1Char('#') ||
        c.unicode() < 0x20 || c.unicode() == 0x7f) {
      return false;
    }
  }
  return true;
}

std::expected<MarketingManifest, MarketingError> MarketingManifest::fromData(
    const QByteArray &json) {
  // At most 256 × 1024 = 262144 bytes; an empty array also fails here.
  if (json.isEmpty() || json.size() > kMaxBytes) {
    return badManifest(QStringLiteral("the manifest is empty or too large"));
  }
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    return badManifest(QStringLiteral("the manifest is not a JSON object"));
  }
  const QJsonValue messages = document.object().value(kMessagesKey);
  MarketingManifest manifest;
  // No messages key yields a valid, empty manifest; one present but not an array is refused.
  if (messages.isUndefined()) {
    return manifest;
  }
  if (!messages.isArray()) {
    return badManifest(QStringLiteral("the messages are not a list"));
  }
  // Names and links are counted across all messages, not per message. The two lists are later
  // paired by position, the i-th name with the i-th link.
  int names = 0;
  int links = 0;
  for (const QJsonValue &value : messages.toArray()) {
    if (!value.isObject()) {
      return badManifest(QStringLiteral("a message is not an object"));
    }
    const QJsonObject message = value.toObject();
    const QJsonValue image = message.value(kImageFilenameKey);
    const QJsonValue link = message.value(kLearnMoreURLKey);
    if (!image.isUndefined()) {
      if (!image.isString()) return badManifest(QStringLiteral("an image name is not text"));
      if (!isPlainImageName(image.toString())) {
        return badManifest(
            QStringLiteral("the image name \"%1\" is not a plain file name").arg(image.toString()));
      }
      manifest.imageFilenames << image.toString();
      ++names;
    }
    if (!link.isUndefined()) {
      if (!link.isString()) return badManifest(QStringLiteral("a link is not text"));
      manifest.learnMoreURLs << link.toString();
      ++links;
    }
  }
  if (names != links) {
    return badManifest(QStringLiteral("%1 image names but %2 links").arg(names).arg(links));
  }
  return manifest;
}

std::expected<MarketingManifest, MarketingError> MarketingManifest::fromFilePath(
    const QString &path) {
  const auto data = GuardedFileRead::read(path, kMaxBytes);
  // Too large is a manifest fault rather than a file-system one, so it gets the `BadManifest`
  // kind.
  if (!data && data.error().kind == GuardedFileRead::Error::Kind::TooLarge) {
    return badManifest(QStringLiteral("%1 is larger than a manifest may be").arg(path));
  }
  if (!data) {
    return std::unexpected(MarketingError{MarketingError::Kind::FileSystem,
                                          QStringLiteral("cannot read %1").arg(data.error().text)});
  }
  return fromData(*data);
}

}  // namespace vesk
