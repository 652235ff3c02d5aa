#include "shell/update/UpdateFeedLocation.h"

#include <QDir>

#include "log/HVLog.h"
#include "platform/GuardedFileRead.h"
#include "platform/UserDefaults.h"

namespace vesk::UpdateFeedLocation {

namespace {

constexpr qsizetype kMinLength = 10;
constexpr qsizetype kMaxLength = 255;

// The file's content, or none when it is missing or cannot be read (a FIFO or a device in its
// place included: the read never waits on one). A longer file than an address can be is there but
// unusable: empty content.
std::optional<QByteArray> readSmallFile(const QString &path) {
  const auto contents = GuardedFileRead::read(path, kMaxLength);
  if (!contents && contents.error().kind == GuardedFileRead::Error::Kind::TooLarge) {
    return QByteArray();
  }
  return contents ? std::optional(*contents) : std::nullopt;
}

bool isHttps(const QUrl &url) {
  return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

}  // namespace

std::optional<QUrl> feedURLFromFileContents(const QByteArray &contents) {
  if (contents.size() < kMinLength || contents.size() > kMaxLength) {
    return std::nullopt;
  }
  for (const char c : contents) {
    if (static_cast<unsigned char>(c) > 0x7f) return std::nullopt;
  }
  const QUrl url(QString::fromLatin1(contents), QUrl::StrictMode);
  if (!url.isValid()) {
    return std::nullopt;
  }
  return url;
}

std::optional<QUrl> overrideUpdateFeedURL(const QString &systemFolder, const QString &userFolder) {
  auto contents = readSmallFile(QDir(systemFolder).filePath(kFileName));
  if (!contents) {
    contents = readSmallFile(QDir(userFolder).filePath(kFileName));
  }
  if (!contents) {
    return std::nullopt;
  }
  return feedURLFromFileContents(*contents);
}

std::optional<QUrl> feedURL(UserDefaults &defaults, const QString &systemFolder,
                            const QString &userFolder) {
  QUrl url;
  if (const auto override = overrideUpdateFeedURL(systemFolder, userFolder)) {
    url = *override;
  } else {
    const QString setting = defaults.stringForKey(kFeedURLKey);
    url = QUrl(setting.isEmpty() ? kDefaultFeedURL : setting, QUrl::StrictMode);
  }
  if (!isHttps(url)) {
    HVLogWithPrefix(LogCategory::Error,
                    "Updater: the feed %s is not an HTTPS address; not checking",
                    qPrintable(url.toString()));
    return std::nullopt;
  }
  return url;
}

}  // namespace vesk::UpdateFeedLocation
