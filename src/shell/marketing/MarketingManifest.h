#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <expected>

#include "shell/marketing/MarketingError.h"

namespace vesk {

// The manifest of a downloaded marketing package, a JSON object:
//
//   {"toast-marketing-messages": [{"image-filename": "a.png", "learn-more-url": "https://..."},
//   ...]}
//
// Valid when it parses, the image names and the links are strings in equal numbers, and every image
// name is a plain file name beside the manifest: no "/" or "\", no leading ".", not
// "manifest.json", no scheme, at most 128 characters. A manifest without messages is valid and
// empty. Pure; any thread.
struct MarketingManifest {
  static inline const QString kMessagesKey = QStringLiteral("toast-marketing-messages");
  static inline const QString kImageFilenameKey = QStringLiteral("image-filename");
  static inline const QString kLearnMoreURLKey = QStringLiteral("learn-more-url");
  static inline const QString kFileName = QStringLiteral("manifest.json");
  static constexpr qint64 kMaxBytes = 256 * 1024;

  QStringList imageFilenames;
  QStringList learnMoreURLs;

  static std::expected<MarketingManifest, MarketingError> fromData(const QByteArray &json);
  static std::expected<MarketingManifest, MarketingError> fromFilePath(const QString &path);
  static bool isPlainImageName(const QString &name);
};

}  // namespace vesk
